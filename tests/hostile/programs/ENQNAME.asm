*---------------------------------------------------------------------*
* ENQNAME: ENQ of 'catalog '/'name X.Y' under exclusive control, says *
* HELD on the console and holds it until the operator replies, then  *
* DEQ; RC 0.                                                          *
*---------------------------------------------------------------------*
ENQNAME  CSECT
         SAVE  (14,12)
         LR    12,15
         USING ENQNAME,12
         ENQ   (QNAME,RNAME,E,8)
         WTOR  'HELD',REPLY,4,ECB
         DEQ   (QNAME,RNAME,E,8)
         RETURN (14,12),RC=0
ECB      DC    F'0'
REPLY    DS    CL4
QNAME    DC    CL8'catalog '
RNAME    DC    C'name X.Y'
         END
