* Leaves a record held by READ UPDATE for the next transaction.
CICSHLD  DFHEIENT
         MVC   KEY,=C'0001'
         MVC   LEN,=H'40'
         EXEC CICS READ FILE('CICSKS') INTO(REC) RIDFLD(KEY)           X
               LENGTH(LEN) UPDATE
         EXEC CICS RETURN COMMAREA(=C'HELD') LENGTH(4)
         DFHEISTG
KEY      DS    CL4
LEN      DS    H
REC      DS    CL40
         DFHEIEND
         END   CICSHLD
