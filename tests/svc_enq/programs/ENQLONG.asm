*---------------------------------------------------------------------*
* ENQLONG: DEQ and ENQ with an RNAME of 121 bytes, one more than the  *
* lock name holds: the DEQ is refused with a line and goes on, the    *
* ENQ ends the step by an ABEND; RC 0 would mean it returned.         *
*---------------------------------------------------------------------*
ENQLONG  CSECT
         SAVE  (14,12)
         LR    12,15
         USING ENQLONG,12
         DEQ   (QNAME,RNAME,E,121)
         ENQ   (QNAME,RNAME,E,121)
         RETURN (14,12),RC=0
QNAME    DC    CL8'TAVIXQ'
RNAME    DC    121C'R'
         END
