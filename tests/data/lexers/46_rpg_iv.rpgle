     H DFTACTGRP(*NO) ACTGRP('ORDERS') OPTION(*SRCSTMT)
      * Order totals: fixed-form sample with a free section
     FORDHDR    IF   E           K DISK    USROPN
     D Total           S             11P 2 INZ(0)
     D Count           S             10I 0
     D Rate            C                   CONST(0.075)
     D Mask            C                   X'C1F0'
     C                   EXSR      LoadTotals
     C                   IF        Total > 1000.50
     C                   EVAL(H)   Total = Total * (1 + Rate)
     C                   DOW       Count < 10
     C                   EVAL      Count = Count + 1
     C                   ENDDO
     C                   ELSE
     C     Total         DSPLY
     C                   ENDIF
     C                   EVAL      *INLR = *ON
     C                   RETURN
      * load the totals
     C     LoadTotals    BEGSR
     C     *LOVAL        SETLL     ORDHDR
     C                   SELECT
     C                   WHEN      Count = 0
     C                   Z-ADD     0             Total
     C                   OTHER
     C                   MONITOR
     C                   EVAL      Total = Total / Count   // may divide by zero
     C                   ON-ERROR
     C                   ENDMON
     C                   ENDSL
     C                   ENDSR
      /FREE
        // free-form part
        for Count = 1 to 5;
          if %found(ORDHDR) and Total <> 0;
            Total += 2.5;
          endif;
        endfor;
      /END-FREE
     P CalcTax         B                   EXPORT
     D CalcTax         PI            11P 2
     D  Amount                       11P 2 CONST
     C                   RETURN    Amount * Rate
     P CalcTax         E
