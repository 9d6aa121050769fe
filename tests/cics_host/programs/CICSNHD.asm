* Reads a queue that does not exist, without RESP or HANDLE CONDITION:
* the transaction abends AEYH.
CICSNHD  DFHEIENT
         MVC   LEN,=H'5'
         EXEC CICS READQ TS QUEUE('NOQUEUE') INTO(ITEM) LENGTH(LEN)
         EXEC CICS RETURN
         DFHEISTG
ITEM     DS    CL5
LEN      DS    H
         DFHEIEND
         END   CICSNHD
