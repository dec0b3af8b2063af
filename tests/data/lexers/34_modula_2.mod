(* Tide table reader: parses a list of high and low waters
   (* nested remarks are allowed in Modula-2 *) and prints them. *)
IMPLEMENTATION MODULE TideTable;

FROM InOut IMPORT WriteString, WriteCard, WriteLn, Write;
FROM RealInOut IMPORT WriteReal;

CONST
  MaxEntries = 64;
  Mask = 0FFH;          (* hexadecimal *)
  Perms = 755B;         (* octal *)
  Bell = 7C;            (* character code *)
  Tab = 11C;
  Scale = 1.5E-2;
  Title = "Tides for the week";
  Quote = 'Say "ahoy"';

TYPE
  Kind = (High, Low);
  Entry = RECORD
    hour, minute: CARDINAL;
    height: REAL;
    kind: Kind
  END;
  Handler = PROCEDURE (CARDINAL);

VAR
  table: ARRAY [0..MaxEntries - 1] OF Entry;
  count: CARDINAL;

PROCEDURE Add(h, m: CARDINAL; level: REAL; k: Kind);
BEGIN
  IF count < MaxEntries THEN
    WITH table[count] DO
      hour := h; minute := m; height := level; kind := k
    END;
    INC(count)
  ELSIF count = MaxEntries THEN
    WriteString("table full"); WriteLn
  END
END Add;

PROCEDURE Print;
VAR i: CARDINAL;
BEGIN
  FOR i := 0 TO count - 1 BY 1 DO
    CASE table[i].kind OF
      High: Write("H")
    | Low:  Write("L")
    END;
    WriteCard(table[i].hour, 2); Write(':');
    WriteReal(table[i].height * Scale, 8)
  END;
  i := 0;
  REPEAT
    INC(i)
  UNTIL (i >= count) OR NOT ODD(i);
  LOOP
    IF i = 0 THEN EXIT END;
    DEC(i)
  END
END Print;

BEGIN
  count := 0
END TideTable.
