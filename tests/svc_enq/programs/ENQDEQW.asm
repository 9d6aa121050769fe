*---------------------------------------------------------------------*
* ENQDEQW: ENQ of TAVIXQ/RESOURCE.ONE under exclusive control, DEQ,   *
* then says RELEASED on the console and goes on running until the    *
* operator replies; RC 0.                                             *
*---------------------------------------------------------------------*
ENQDEQW  CSECT
         SAVE  (14,12)
         LR    12,15
         USING ENQDEQW,12
         ENQ   (QNAME,RNAME,E,12)
         DEQ   (QNAME,RNAME,12)
         WTOR  'RELEASED',REPLY,4,ECB
         RETURN (14,12),RC=0
ECB      DC    F'0'
REPLY    DS    CL4
QNAME    DC    CL8'TAVIXQ'
RNAME    DC    C'RESOURCE.ONE'
         END
