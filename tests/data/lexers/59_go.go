// Package main shows the Go constructs.
package main

import (
	"fmt"
	"strings"
)

/* A block
   comment. */

type Shape interface {
	Area() float64
}

type Rect struct {
	W, H float64 `json:"w"`
}

const (
	Big   = 1 << 62
	Hex   = 0xFF_FF
	Octal = 0o755
	Bin   = 0b1010
	Imag  = 2.5i
	Exp   = 1e-9
)

func (r Rect) Area() float64 { return r.W * r.H }

func main() {
	var s Shape = Rect{W: 2, H: 3.5}
	ch := make(chan int, 10)
	raw := `raw string
with "quotes" and \n`
	r := 'x'
	esc := '\n'
	msg := "tab\there \"quoted\""
	go func() {
		defer close(ch)
		for i := range 3 {
			ch <- i
		}
	}()
	for v := range ch {
		switch {
		case v > 1:
			fmt.Println(v, s.Area(), raw, r, esc, msg)
		default:
			fallthrough
		}
	}
	if err := run(); err != nil {
		panic(err)
	}
	_ = strings.ToUpper("x")
}

func run() error { return nil }
