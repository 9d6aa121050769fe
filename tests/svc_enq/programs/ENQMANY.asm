*---------------------------------------------------------------------*
* ENQMANY: 20,000 resources of MANYQ, the binary RNAMEs F'1' to       *
* F'20000', each ENQ then DEQ under exclusive control; RC 0.          *
*---------------------------------------------------------------------*
ENQMANY  CSECT
         SAVE  (14,12)
         LR    12,15
         USING ENQMANY,12
         L     6,=F'20000'
NEXT     ST    6,RNAME
         ENQ   (QNAME,RNAME,E,4)
         DEQ   (QNAME,RNAME,4)
         BCT   6,NEXT
         RETURN (14,12),RC=0
QNAME    DC    CL8'MANYQ'
RNAME    DS    F
         END
