* Run after CICSLFT in the same process: finds none of what it left.
* Returns 3 bytes: B when READNEXT without STARTBR answers INVREQ, I
* when REWRITE without READ UPDATE answers INVREQ, Q when the queue is
* gone.
CICSCLN  DFHEIENT
         MVC   OUT,=C'---'
         MVC   KEY,=C'0001'
         MVC   LEN,=H'40'
         EXEC CICS READNEXT FILE('CICSKS') INTO(REC) RIDFLD(KEY)       X
               LENGTH(LEN) RESP(RC)
         CLC   RC,=F'16'
         BNE   BRDONE
         MVI   OUT,C'B'
BRDONE   DS    0H
         EXEC CICS REWRITE FILE('CICSKS') FROM(=C'0001CHANGED')        X
               LENGTH(11) RESP(RC)
         CLC   RC,=F'16'
         BNE   RWDONE
         MVI   OUT+1,C'I'
RWDONE   DS    0H
         MVC   LEN,=H'4'
         EXEC CICS READQ TS QUEUE('LEFTQ') INTO(REC) LENGTH(LEN)       X
               RESP(RC)
         CLC   RC,=F'44'
         BNE   QDONE
         MVI   OUT+2,C'Q'
QDONE    DS    0H
         EXEC CICS RETURN COMMAREA(OUT) LENGTH(3)
         DFHEISTG
OUT      DS    CL3
KEY      DS    CL4
LEN      DS    H
RC       DS    F
REC      DS    CL40
         DFHEIEND
         END   CICSCLN
