*---------------------------------------------------------------------*
* ENQRET: an ENQ (parameter E) or DEQ (D) list of the mainframe's     *
* layout for TESTQ/COUNTER whose options byte is the parameter's      *
* second digit (3: RET=TEST, 7: RET=USE, 1: RET=HAVE); RC 0 would     *
* mean the request returned.                                          *
*---------------------------------------------------------------------*
ENQRET   CSECT
         SAVE  (14,12)
         LR    12,15
         USING ENQRET,12
         L     2,0(,1)             PARAMETER: REQUEST, OPTIONS
         IC    4,1(,2)
         N     4,=F'15'
         STC   4,ENTRY+2           OPTIONS BYTE
         LA    1,ENTRY
         CLI   0(2),C'D'
         BE    DEQ
         SVC   56                  ENQ
         B     DONE
DEQ      SVC   48                  DEQ
DONE     RETURN (14,12),RC=0
         DS    0F
ENTRY    DC    X'80',AL1(7),X'00',X'00',A(QNAME),A(RNAME)
QNAME    DC    CL8'TESTQ'
RNAME    DC    C'COUNTER'
         END
