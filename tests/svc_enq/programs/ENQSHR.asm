*---------------------------------------------------------------------*
* ENQSHR: ENQ of TAVIXQ/RESOURCE.ONE under shared control,            *
* then DEQ; RC 0.                                                     *
*---------------------------------------------------------------------*
ENQSHR  CSECT
         SAVE  (14,12)
         LR    12,15
         USING ENQSHR,12
         ENQ   (QNAME,RNAME,S,12)
         DEQ   (QNAME,RNAME,S,12)
         RETURN (14,12),RC=0
QNAME    DC    CL8'TAVIXQ'
RNAME    DC    C'RESOURCE.ONE'
         END
