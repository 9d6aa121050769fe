*---------------------------------------------------------------------*
* OPENIN: opens DD IN for input and closes it again.                  *
* RC: 0 done, 16 the OPEN failed.                                     *
*---------------------------------------------------------------------*
OPENIN   CSECT
         SAVE  (14,12)
         LR    12,15
         USING OPENIN,12
         OPEN  (INDCB,(INPUT))
         LTR   15,15
         BNZ   FAIL
         CLOSE (INDCB)
         RETURN (14,12),RC=0
FAIL     RETURN (14,12),RC=16
INDCB    DCB   DDNAME=IN,DSORG=PS,MACRF=(GM)
         END
