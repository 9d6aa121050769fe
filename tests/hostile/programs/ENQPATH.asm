*---------------------------------------------------------------------*
* ENQPATH: ENQ under exclusive control of the resource its parameter  *
* names (the QNAME its first 8 bytes, the RNAME the rest up to a      *
* blank), then DEQ; RC 0.                                             *
*---------------------------------------------------------------------*
ENQPATH  CSECT
         SAVE  (14,12)
         LR    12,15
         USING ENQPATH,12
         L     2,0(,1)             PARAMETER 1
         LA    2,0(,2)
         ST    2,ENTRY+4           QNAME
         LA    3,8(,2)
         ST    3,ENTRY+8           RNAME
         SR    4,4
SCAN     CLI   0(3),C' '
         BE    SCANNED
         LA    3,1(,3)
         LA    4,1(,4)
         B     SCAN
SCANNED  STC   4,ENTRY+1           RNAME LENGTH
         LA    1,ENTRY
         SVC   56                  ENQ
         LA    1,ENTRY
         SVC   48                  DEQ
         RETURN (14,12),RC=0
         DS    0F
ENTRY    DC    X'80',AL1(0),AL1(0),X'00',A(0),A(0)
         END
