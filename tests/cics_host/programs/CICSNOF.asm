* READ of key 0002 from FILE CICSKS with RESP; returns the RESP value
* as 4 bytes.
CICSNOF  DFHEIENT
         MVC   KEY,=C'0002'
         MVC   LEN,=H'40'
         EXEC CICS READ FILE('CICSKS') INTO(REC) RIDFLD(KEY)           X
               LENGTH(LEN) RESP(RC)
         EXEC CICS RETURN COMMAREA(RC) LENGTH(4)
         DFHEISTG
KEY      DS    CL4
LEN      DS    H
RC       DS    F
REC      DS    CL40
         DFHEIEND
         END
