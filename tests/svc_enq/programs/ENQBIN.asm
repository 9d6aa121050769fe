*---------------------------------------------------------------------*
* ENQBIN: ENQ of BINQ with the binary RNAME F'2' under exclusive      *
* control, then DEQ; RC 0.                                            *
*---------------------------------------------------------------------*
ENQBIN   CSECT
         SAVE  (14,12)
         LR    12,15
         USING ENQBIN,12
         ENQ   (QNAME,RNAME,E,4)
         DEQ   (QNAME,RNAME,4)
         RETURN (14,12),RC=0
QNAME    DC    CL8'BINQ'
RNAME    DC    F'2'
         END
