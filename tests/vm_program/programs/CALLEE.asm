*---------------------------------------------------------------------*
* CALLEE: a program other programs LINK to or LOAD. RC 5; its entries *
* CALLEA and CALLEB give RC 6 and 7.                                  *
*---------------------------------------------------------------------*
CALLEE   CSECT
         SAVE  (14,12)
         LR    12,15
         USING CALLEE,12
         RETURN (14,12),RC=5
         ENTRY CALLEA,CALLEB
CALLEA   LA    15,6
         BR    14
CALLEB   LA    15,7
         BR    14
         END
