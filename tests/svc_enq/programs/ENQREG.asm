*---------------------------------------------------------------------*
* ENQREG: ENQ of TESTQ with the RNAME length 7 in register 3          *
* (COUNTER of COUNTERS), then ENQ of TESTQ/COUNTER: the second names  *
* the resource the first holds and ends the step by ABEND S138.       *
*---------------------------------------------------------------------*
ENQREG   CSECT
         SAVE  (14,12)
         LR    12,15
         USING ENQREG,12
         LA    3,7
         ENQ   (QNAME,RNAME,E,(3))
         ENQ   (QNAME,RNAME,S,7)
         RETURN (14,12),RC=0
QNAME    DC    CL8'TESTQ'
RNAME    DC    C'COUNTERS'
         END
