*---------------------------------------------------------------------*
* ENQLONG: ENQ and DEQ with an RNAME of 121 bytes, one more than      *
* the lock name holds: both refused with a line; RC 0.                *
*---------------------------------------------------------------------*
ENQLONG  CSECT
         SAVE  (14,12)
         LR    12,15
         USING ENQLONG,12
         ENQ   (QNAME,RNAME,E,121)
         DEQ   (QNAME,RNAME,E,121)
         RETURN (14,12),RC=0
QNAME    DC    CL8'TAVIXQ'
RNAME    DC    121C'R'
         END
