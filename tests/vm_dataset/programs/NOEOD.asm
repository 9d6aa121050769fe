*---------------------------------------------------------------------*
* NOEOD: copies the 80-byte records of DD IN to DD OUT with a DCB     *
* that has no EODAD: the GET past the last record ends the step.      *
* RC 8: an OPEN failed.                                               *
*---------------------------------------------------------------------*
NOEOD    CSECT
         SAVE  (14,12)
         LR    12,15
         USING NOEOD,12
         OPEN  (INDCB,(INPUT),OUTDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
LOOP     GET   INDCB,REC
         PUT   OUTDCB,REC
         B     LOOP
FAIL     RETURN (14,12),RC=8
REC      DS    CL80
INDCB    DCB   DDNAME=IN,DSORG=PS,MACRF=(GM)
OUTDCB   DCB   DDNAME=OUT,DSORG=PS,MACRF=(PM)
         END
