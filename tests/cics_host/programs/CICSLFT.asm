* Leaves things behind for the next transaction: a browse not ended, a
* record held by READ UPDATE and a temporary-storage queue.
CICSLFT  DFHEIENT
         MVC   KEY,=C'0001'
         EXEC CICS STARTBR FILE('CICSKS') RIDFLD(KEY)
         MVC   LEN,=H'40'
         EXEC CICS READ FILE('CICSKS') INTO(REC) RIDFLD(KEY)           X
               LENGTH(LEN) UPDATE
         EXEC CICS WRITEQ TS QUEUE('LEFTQ') FROM(REC) LENGTH(4)
         EXEC CICS RETURN COMMAREA(=C'LEFT') LENGTH(4)
         DFHEISTG
KEY      DS    CL4
LEN      DS    H
REC      DS    CL40
         DFHEIEND
         END   CICSLFT
