* Adds 1 to the 6-digit counter after the 4-byte key of the record the
* COMMAREA names (READ UPDATE, REWRITE); RETURNs the RESP of the first
* request that failed, else 0, as a fullword COMMAREA.
CICSUPD  DFHEIENT
         EXEC CICS ADDRESS COMMAREA(4)
         USING CA,4
         MVC   KEY,CAKEY
         DROP  4
         MVC   LEN,=H'10'
         EXEC CICS READ FILE('CICSKS') INTO(REC) RIDFLD(KEY)           X
               LENGTH(LEN) UPDATE RESP(RC)
         CLC   RC,=F'0'
         BNE   DONE
         PACK  NUM,REC+4(6)
         AP    NUM,=P'1'
         UNPK  REC+4(6),NUM
         OI    REC+9,X'F0'
         EXEC CICS REWRITE FILE('CICSKS') FROM(REC) LENGTH(LEN)        X
               RESP(RC)
DONE     EXEC CICS RETURN COMMAREA(RC) LENGTH(4)
CA       DSECT
CAKEY    DS    CL4
         DFHEISTG
KEY      DS    CL4
LEN      DS    H
RC       DS    F
NUM      DS    PL4
REC      DS    CL10
         DFHEIEND
         END   CICSUPD
