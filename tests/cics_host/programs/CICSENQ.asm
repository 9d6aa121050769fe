* ENQs TAVIXQ/CICSENQ.HELD under exclusive control and keeps it. With
* the COMMAREA ABND it then abends (ENQA), with XCTL it transfers to
* CICSDEQ (which releases it); else it returns.
CICSENQ  DFHEIENT
         LA    1,ENQLIST
         SVC   56
         CLC   EIBCALEN,=H'4'
         BNE   DONE
         EXEC CICS ADDRESS COMMAREA(4)
         USING CA,4
         CLC   CADATA,=C'XCTL'
         BNE   ABND
         EXEC CICS XCTL PROGRAM('CICSDEQ')
ABND     DS    0H
         CLC   CADATA,=C'ABND'
         BNE   DONE
         EXEC CICS ABEND ABCODE('ENQA')
DONE     DS    0H
         EXEC CICS RETURN
         DROP  4
ENQLIST  DC    X'80',AL1(12),X'00',X'00',A(QNAME),A(RNAME)
QNAME    DC    CL8'TAVIXQ'
RNAME    DC    C'CICSENQ.HELD'
CA       DSECT
CADATA   DS    CL4
         DFHEISTG
         DFHEIEND
         END   CICSENQ
