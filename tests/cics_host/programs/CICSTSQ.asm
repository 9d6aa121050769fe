* Temporary storage: two items written to queue CICSQ, the second
* read by ITEM, rewritten, and read again by NEXT after item 1 was
* read with SET; then the queue is deleted. Returns 16 bytes:
*   0  BRAVO  item 2 read by ITEM into a 5-byte area
*   5  2      NUMITEMS of that read (one digit)
*   6  DELTA  item 2, rewritten, read by NEXT after item 1
*  11  I      ITEM beyond the queue answered ITEMERR
*  12  Q      a read after DELETEQ answered QIDERR
*  13  ALP    item 1 read with SET (3 bytes shown)
CICSTSQ  DFHEIENT
         MVC   OUT,=CL16' '
         EXEC CICS WRITEQ TS QUEUE('CICSQ') FROM(=C'ALPHA') LENGTH(5)
         EXEC CICS WRITEQ TS QUEUE('CICSQ') FROM(=C'BRAVO') LENGTH(5)
         MVC   LEN,=H'5'
         EXEC CICS READQ TS QUEUE('CICSQ') INTO(ITEM) LENGTH(LEN)      X
               ITEM(2) NUMITEMS(NUM)
         MVC   OUT(5),ITEM
         LH    7,NUM
         LA    7,C'0'(,7)
         STC   7,OUT+5
         MVC   NUMBER,=H'2'
         EXEC CICS WRITEQ TS QUEUE('CICSQ') FROM(=C'DELTA') LENGTH(5)  X
               ITEM(NUMBER) REWRITE
         EXEC CICS READQ TS QUEUE('CICSQ') SET(6) LENGTH(LEN) ITEM(1)
         MVC   OUT+13(3),0(6)
         EXEC CICS READQ TS QUEUE('CICSQ') INTO(ITEM) LENGTH(LEN) NEXT
         MVC   OUT+6(5),ITEM
         EXEC CICS READQ TS QUEUE('CICSQ') INTO(ITEM) LENGTH(LEN)      X
               ITEM(3) RESP(RC)
         CLC   RC,=F'26'
         BNE   ITEMDONE
         MVI   OUT+11,C'I'
ITEMDONE DS    0H
         EXEC CICS DELETEQ TS QUEUE('CICSQ')
         EXEC CICS READQ TS QUEUE('CICSQ') INTO(ITEM) LENGTH(LEN)      X
               RESP(RC)
         CLC   RC,=F'44'
         BNE   QIDDONE
         MVI   OUT+12,C'Q'
QIDDONE  DS    0H
         EXEC CICS RETURN COMMAREA(OUT) LENGTH(16)
         DFHEISTG
OUT      DS    CL16
ITEM     DS    CL5
LEN      DS    H
NUM      DS    H
NUMBER   DS    H
RC       DS    F
         DFHEIEND
         END   CICSTSQ
