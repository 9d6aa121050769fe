*---------------------------------------------------------------------*
* CALLEE: a program other programs LINK to or LOAD. RC 5.             *
*---------------------------------------------------------------------*
CALLEE   CSECT
         SAVE  (14,12)
         LR    12,15
         USING CALLEE,12
         RETURN (14,12),RC=5
         END
