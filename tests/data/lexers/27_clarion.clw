!!! Order tracking sample program
  PROGRAM

  INCLUDE('Equates.clw'),ONCE
MaxItems   EQUATE(250)              ! upper bound
HexMask    EQUATE(0FFh)
BinFlag    EQUATE(1011b)
OctPerm    EQUATE(755o)
Rate       DECIMAL(7,2),INIT(12.75)

  MAP
    ShowTotals(LONG pCount, *GROUP pRec),STRING
    MODULE('helpers.clw')
      CheckOrder(STRING pCode),BYTE
    END
  END

Order:Rec  GROUP,PRE(Ord)
Number       LONG
Customer     STRING(40)
Note         STRING('It''s fine')
           END

OrderQ     QUEUE,PRE(OQ)
Id           LONG
Amount       REAL
           END

Counter    LONG
Total      REAL

Tracker    CLASS,TYPE
Init         PROCEDURE(LONG pStart),VIRTUAL
Kill         PROCEDURE
           END

  CODE
  Counter = 0
  LOOP Counter = 1 TO MaxItems BY 2
    IF Counter % 3 = 0 THEN CYCLE.
    IF Counter > 100
      BREAK
    ELSIF Counter < 10
      Total += Counter * 1.5e2
    ELSE
      Total -= .25
    END
  END
  CASE Counter
  OF 1 OROF 2
    MESSAGE('Small: ' & Counter)
  ELSE
    MESSAGE('Other')
  END
  RETURN

ShowTotals PROCEDURE(LONG pCount, *GROUP pRec)
Result       STRING(80)
  CODE
  Result = 'Count=' & pCount
  DO CalcTotals
  RETURN Result

CalcTotals ROUTINE
  SELF.Total = Rate * 2

Tracker.Init PROCEDURE(LONG pStart)
  CODE
  EXECUTE pStart
    Counter = 1
    Counter = 2
  END
