* With the COMMAREA PCHK: an AP on bytes that are no packed decimal,
* run through EX (a data exception: the transaction abends ASRA). Else
* it links to a subroutine by BAL and returns the COMMAREA DONE.
CICSPCK  DFHEIENT
         CLC   EIBCALEN,=H'4'
         BNE   GOOD
         EXEC CICS ADDRESS COMMAREA(4)
         USING CA,4
         CLC   CADATA,=C'PCHK'
         BNE   GOOD
         EX    0,BADAP
GOOD     DS    0H
         BAL   7,SUB
         EXEC CICS RETURN COMMAREA(DONE) LENGTH(4)
SUB      BR    7
BADAP    AP    PACKED,NOTPACK
PACKED   DC    PL2'0'
NOTPACK  DC    X'FFFF'
DONE     DC    C'DONE'
         DROP  4
CA       DSECT
CADATA   DS    CL4
         DFHEISTG
         DFHEIEND
         END   CICSPCK
