/*
 * Stock report for the warehouse module
 */
#include "inkey.ch"
#define MAX_ITEMS 250
#command SHOW <x> => QOut( <x> )

* Classic full-line comment in column one
NOTE another old style comment

FUNCTION Main()
   LOCAL nTotal := 0, aItems := {}, i
   LOCAL cTitle := "Stock 'on hand'"
   LOCAL lDone := .F.

   USE stock INDEX stockcod NEW
   DO WHILE ! Eof() .AND. ! lDone
      IF stock->qty > 0                 && only items in stock
         AAdd( aItems, { stock->code, stock->qty * 1.5 } )
      ELSEIF stock->qty < 0
         ? 'Negative quantity:', stock->code
      ELSE
         lDone := Len( aItems ) >= MAX_ITEMS
      ENDIF
      SKIP
   ENDDO

   FOR i := 1 TO Len( aItems )
      nTotal += aItems[ i, 2 ]
   NEXT

   DO CASE
   CASE nTotal == 0
      SHOW "Nothing in stock"
   CASE nTotal > 1000.25
      SHOW cTitle
   OTHERWISE
      ShowTotal( nTotal, 0x1F )
   ENDCASE
   CLOSE DATABASES
RETURN NIL

STATIC PROCEDURE ShowTotal( nValue, nColor )
   BEGIN SEQUENCE
      @ 10, 5 SAY "Total: " + Str( nValue, 10, 2 ) // right aligned
      WHILE Inkey( 0 ) != K_ESC
         Tone( 440, .5 )
      ENDDO
   RECOVER
      BREAK
   END SEQUENCE
RETURN
