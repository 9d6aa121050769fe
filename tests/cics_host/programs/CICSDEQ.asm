* Reached by XCTL from CICSENQ: DEQs TAVIXQ/CICSENQ.HELD, which its task
* holds (else the DEQ ends the process by ABEND S130), and returns.
CICSDEQ  DFHEIENT
         LA    1,DEQLIST
         SVC   48
         EXEC CICS RETURN
DEQLIST  DC    X'80',AL1(12),X'00',X'00',A(QNAME),A(RNAME)
QNAME    DC    CL8'TAVIXQ'
RNAME    DC    C'CICSENQ.HELD'
         DFHEISTG
         DFHEIEND
         END   CICSDEQ
