*---------------------------------------------------------------------*
* ENQBITS: puts STARTED on LOG, then makes one ENQ (parameter E) or   *
* DEQ (D) of TESTQ/COUNTER whose list entry takes its byte 0 (flags)  *
* and byte 2 (options) from the parameter's next four digits, two for *
* each, as hexadecimal digits 0 to 9 (0100: X'01', X'00'); byte 0     *
* keeps its last-entry bit X'80'. RC 0 would mean the request         *
* returned.                                                           *
*---------------------------------------------------------------------*
ENQBITS  CSECT
         SAVE  (14,12)
         LR    12,15
         USING ENQBITS,12
         L     2,0(,1)             PARAMETER: REQUEST, FOUR DIGITS
         OPEN  (LOGDCB,(OUTPUT))
         PUT   LOGDCB,STARTED
         LA    3,1(,2)
         BAL   11,BYTE
         O     4,=F'128'           LAST ENTRY
         STC   4,ENTRY             FLAGS
         LA    3,3(,2)
         BAL   11,BYTE
         STC   4,ENTRY+2           OPTIONS
         LA    1,ENTRY
         CLI   0(2),C'D'
         BE    DEQ
         SVC   56                  ENQ
         B     DONE
DEQ      SVC   48                  DEQ
DONE     CLOSE (LOGDCB)
         RETURN (14,12),RC=0
* Register 4: the byte the two digits at register 3 spell.
BYTE     IC    4,0(,3)
         N     4,=F'15'
         SLL   4,4
         IC    5,1(,3)
         N     5,=F'15'
         OR    4,5
         BR    11
         DS    0F
ENTRY    DC    X'80',AL1(7),X'00',X'00',A(QNAME),A(RNAME)
STARTED  DC    CL80'STARTED'
QNAME    DC    CL8'TESTQ'
RNAME    DC    C'COUNTER'
LOGDCB   DCB   DDNAME=LOG,DSORG=PS,MACRF=(PM)
         END
