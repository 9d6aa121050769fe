*---------------------------------------------------------------------*
* ENQHOLD: ENQ of TAVIXQ/RESOURCE.ONE under exclusive control,        *
* then DEQ; RC 0.                                                     *
*---------------------------------------------------------------------*
ENQHOLD  CSECT
         SAVE  (14,12)
         LR    12,15
         USING ENQHOLD,12
         ENQ   (QNAME,RNAME,E,12)
         DEQ   (QNAME,RNAME,E,12)
         RETURN (14,12),RC=0
QNAME    DC    CL8'TAVIXQ'
RNAME    DC    C'RESOURCE.ONE'
         END
