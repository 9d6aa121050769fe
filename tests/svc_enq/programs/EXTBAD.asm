*---------------------------------------------------------------------*
* EXTBAD: EXTRACT with field flags X'0100', a field not served: the   *
* step ends with status 255.                                          *
*---------------------------------------------------------------------*
EXTBAD   CSECT
         SAVE  (14,12)
         LR    12,15
         USING EXTBAD,12
         LA    1,LIST
         SVC   40
         RETURN (14,12),RC=0
LIST     DC    AL4(ANSWER),AL4(0),XL2'0100',XL2'0000'
ANSWER   DC    2F'0'
         END
