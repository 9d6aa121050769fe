*---------------------------------------------------------------------*
* PSHOLD: opens DD OUT for output, PUTs one record, says HELD on the  *
* console and holds the data set open until the operator replies,    *
* then closes it.                                                     *
* RC: 0 done, 16 the OPEN failed.                                     *
*---------------------------------------------------------------------*
PSHOLD   CSECT
         SAVE  (14,12)
         LR    12,15
         USING PSHOLD,12
         OPEN  (OUTDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         PUT   OUTDCB,REC
         WTOR  'HELD',REPLY,4,ECB
         CLOSE (OUTDCB)
         RETURN (14,12),RC=0
FAIL     RETURN (14,12),RC=16
ECB      DC    F'0'
REPLY    DS    CL4
REC      DC    CL20'HELD RECORD'
OUTDCB   DCB   DDNAME=OUT,DSORG=PS,MACRF=(PM)
         END
