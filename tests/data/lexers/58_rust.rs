//! Crate documentation.
#![allow(dead_code)]
use std::collections::HashMap;
use std::fmt;

/* Block comment /* nested */ still comment */

#[derive(Debug, Clone, PartialEq)]
pub struct Point<'a> {
    name: &'a str,
    x: f64,
    y: f64,
}

impl<'a> fmt::Display for Point<'a> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(f, "{}: ({}, {})", self.name, self.x, self.y)
    }
}

const LIMIT: u32 = 0xFF_u32 + 0o17 + 0b1010 + 1_000;
static RATIO: f32 = 2.5e-3f32;

fn main() {
    let mut map: HashMap<String, Vec<i32>> = HashMap::new();
    let raw = r#"a "raw" string with \n"#;
    let raw2 = r"C:\path";
    let bytes = b"bytes\x00";
    let c = 'x';
    let esc = '\n';
    let uni = '\u{1F600}';
    let multi = "first line
second line";
    for i in 0..10 {
        if i % 2 == 0 {
            map.entry(format!("k{}", i)).or_default().push(i as i32);
        } else if let Some(v) = map.get_mut("k0") {
            v.push(-1);
        }
    }
    match c {
        'a'..='z' => println!("lower"),
        _ => {}
    }
    let r#type = 1.0;
    let t = (1, 2).0;
    let opt: Option<&str> = None;
    assert!(opt.is_none() && true);
}
