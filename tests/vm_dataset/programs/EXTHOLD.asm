*---------------------------------------------------------------------*
* EXTHOLD: opens DD OUT to EXTEND it, PUTs 3 records of 80 bytes,     *
* says HELD on the console and holds the data set open until the      *
* operator replies, then closes it.                                   *
* RC: 0 done, 8 the OPEN failed.                                      *
*---------------------------------------------------------------------*
EXTHOLD  CSECT
         SAVE  (14,12)
         LR    12,15
         USING EXTHOLD,12
         OPEN  (OUTDCB,(EXTEND))
         LTR   15,15
         BNZ   FAIL
         LA    11,3
PUTS     PUT   OUTDCB,REC
         BCT   11,PUTS
         WTOR  'HELD',REPLY,4,ECB
         CLOSE (OUTDCB)
         RETURN (14,12),RC=0
FAIL     RETURN (14,12),RC=8
ECB      DC    F'0'
REPLY    DS    CL4
REC      DC    CL80'EXTENDED RECORD'
OUTDCB   DCB   DDNAME=OUT,DSORG=PS,MACRF=(PM)
         END
