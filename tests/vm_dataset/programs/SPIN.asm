*---------------------------------------------------------------------*
* SPIN: PUTs one record to DD OUT, says SPINNING and loops for ever.  *
* RC 8: the OPEN failed.                                              *
*---------------------------------------------------------------------*
SPIN     CSECT
         SAVE  (14,12)
         LR    12,15
         USING SPIN,12
         OPEN  (OUTDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         PUT   OUTDCB,REC
         WTO   'SPINNING'
LOOP     B     LOOP
FAIL     RETURN (14,12),RC=8
REC      DC    CL80'WRITTEN BEFORE THE SIGNAL'
OUTDCB   DCB   DDNAME=OUT,DSORG=PS,MACRF=(PM)
         END
