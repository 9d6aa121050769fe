* Leaves things behind for the next transaction: a browse not ended
* and a temporary-storage queue.
CICSLFT  DFHEIENT
         MVC   KEY,=C'0001'
         EXEC CICS STARTBR FILE('CICSKS') RIDFLD(KEY)
         EXEC CICS WRITEQ TS QUEUE('LEFTQ') FROM(KEY) LENGTH(4)
         EXEC CICS RETURN COMMAREA(=C'LEFT') LENGTH(4)
         DFHEISTG
KEY      DS    CL4
         DFHEIEND
         END   CICSLFT
