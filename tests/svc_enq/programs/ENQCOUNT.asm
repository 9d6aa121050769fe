*---------------------------------------------------------------------*
* ENQCOUNT: puts STARTED on LOG, then 20 times, under ENQ             *
* (TESTQ,COUNTER,E): reads the 8-digit record of COUNTER, adds 1 and  *
* writes it back; RC 0. RC 8: an OPEN failed or COUNTER was empty.   *
*---------------------------------------------------------------------*
ENQCOUNT CSECT
         SAVE  (14,12)
         LR    12,15
         USING ENQCOUNT,12
         OPEN  (LOGDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         PUT   LOGDCB,STARTED
         LA    6,20                UPDATES
UPDATE   ENQ   (QNAME,RNAME,E,7)
         OPEN  (INDCB,(INPUT))
         LTR   15,15
         BNZ   FAIL
         GET   INDCB,COUNT
         CLOSE (INDCB)
         PACK  NUMBER,COUNT
         AP    NUMBER,ONE
         UNPK  COUNT,NUMBER
         OPEN  (OUTDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         PUT   OUTDCB,COUNT
         CLOSE (OUTDCB)
         DEQ   (QNAME,RNAME,E,7)
         BCT   6,UPDATE
         CLOSE (LOGDCB)
         RETURN (14,12),RC=0
FAIL     RETURN (14,12),RC=8
COUNT    DS    CL8
NUMBER   DS    PL5
ONE      DC    P'1'
STARTED  DC    CL80'STARTED'
QNAME    DC    CL8'TESTQ'
RNAME    DC    C'COUNTER'
LOGDCB   DCB   DDNAME=LOG,DSORG=PS,MACRF=(PM)
INDCB    DCB   DDNAME=COUNTER,DSORG=PS,MACRF=(GM),EODAD=FAIL
OUTDCB   DCB   DDNAME=COUNTER,DSORG=PS,MACRF=(PM)
         END
