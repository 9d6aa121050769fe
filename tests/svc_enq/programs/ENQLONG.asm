*---------------------------------------------------------------------*
* ENQLONG: ENQ of TAVIXQ with an RNAME of 255 bytes, then the same    *
* again: the second ends the step by ABEND S138, naming all 255.      *
*---------------------------------------------------------------------*
ENQLONG  CSECT
         SAVE  (14,12)
         LR    12,15
         USING ENQLONG,12
         ENQ   (QNAME,RNAME,E,255)
         ENQ   (QNAME,RNAME,E,255)
         RETURN (14,12),RC=0
QNAME    DC    CL8'TAVIXQ'
RNAME    DC    255C'R'
         END
