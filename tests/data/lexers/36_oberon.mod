(* Ring buffer of tide readings.
   Oberon keeps comments (* even nested ones *) between these marks. *)
MODULE TideRing;

IMPORT Out, Math;

CONST
  Size = 32;
  Mask = 1FH;          (* hexadecimal *)
  CR = 0DX;            (* character *)
  Epsilon = 1.0E-6;
  Name* = "ring";

TYPE
  Reading* = POINTER TO ReadingDesc;
  ReadingDesc* = RECORD
    level: REAL;
    next: Reading
  END;
  Visitor = PROCEDURE (r: Reading);

VAR
  head: Reading;
  count: INTEGER;
  buf: ARRAY Size OF REAL;

PROCEDURE Push*(x: REAL);
  VAR r: Reading;
BEGIN
  NEW(r); r.level := x; r.next := head; head := r;
  buf[count MOD Size] := x;
  INC(count);
  IF count > Size THEN count := Size
  ELSIF count < 0 THEN count := 0
  END
END Push;

PROCEDURE Mean*(): REAL;
  VAR i: INTEGER; s: REAL;
BEGIN
  s := 0.0; i := 0;
  WHILE i < count DO
    s := s + buf[i]; INC(i)
  END;
  IF count = 0 THEN s := 0.0 ELSE s := s / FLT(count) END;
  RETURN s
END Mean;

PROCEDURE Each(v: Visitor);
  VAR r: Reading;
BEGIN
  r := head;
  REPEAT
    IF r # NIL THEN v(r); r := r.next END
  UNTIL r = NIL;
  FOR i := 0 TO Size - 1 BY 2 DO
    CASE i MOD 4 OF
      0: Out.Char("a")
    | 2: Out.Char('b')
    END
  END
END Each;

BEGIN
  head := NIL; count := 0; Out.String(Name); Out.Ln
END TideRing.
