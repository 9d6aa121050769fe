*---------------------------------------------------------------------*
* ENQTWO: ENQ of TESTQ/FIRST and of TESTQ/SECOND under exclusive      *
* control, DEQ of FIRST, then says HOLDING on the console and holds   *
* SECOND alone until the operator replies; RC 0.                      *
*---------------------------------------------------------------------*
ENQTWO   CSECT
         SAVE  (14,12)
         LR    12,15
         USING ENQTWO,12
         ENQ   (QNAME,FIRST,E,5)
         ENQ   (QNAME,SECOND,E,6)
         DEQ   (QNAME,FIRST,5)
         WTOR  'HOLDING',REPLY,4,ECB
         RETURN (14,12),RC=0
ECB      DC    F'0'
REPLY    DS    CL4
QNAME    DC    CL8'TESTQ'
FIRST    DC    C'FIRST'
SECOND   DC    C'SECOND'
         END
