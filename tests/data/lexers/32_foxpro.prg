* Invoice processing utilities
NOTE this is an old style comment line
#DEFINE MAX_ROWS 500
#INCLUDE "foxpro.h"
LOCAL lnTotal, lcName
DIMENSION laItems(10)
lnTotal = 0       && running total
lcName = "Acme"
lcPath = 'c:\data\'
lcRaw = [bracket string]
llDone = .F.
lnHex = 0x1F
lnRate = 12.5 * 2 ** 3
*-- Section divider ---------------------------

FOR lnI = 1 TO MAX_ROWS STEP 2
    IF MOD(lnI, 3) = 0
        LOOP
    ELSE
        lnTotal = lnTotal + lnI * 1.5E2
    ENDIF
ENDFOR

USE invoices IN 0 SHARED
SCAN FOR amount > 100
    REPLACE status WITH "big" FOR amount > 1000
ENDSCAN

DO WHILE !llDone
    llDone = .T.
ENDDO

DO CASE
CASE lnTotal > 1000
    WAIT WINDOW "Large" NOWAIT
OTHERWISE
    ? "Small"
ENDCASE

PROCEDURE ShowTotal
    LPARAMETERS tnValue
    TRY
        ? tnValue / 0
    CATCH TO loErr
        ? loErr.Message
    FINALLY
        ? "done"
    ENDTRY
ENDPROC

FUNCTION SumItems(taList)
    LOCAL lnSum
    lnSum = 0
    FOR EACH lnVal IN taList
        lnSum = lnSum + lnVal
    NEXT
    RETURN lnSum

DEFINE CLASS Invoice AS Custom
    nAmount = 0
    PROCEDURE Init
        THIS.nAmount = .NULL.
    ENDPROC
    PROCEDURE Calc
        RETURN THIS.nAmount * 1.2
ENDDEFINE
