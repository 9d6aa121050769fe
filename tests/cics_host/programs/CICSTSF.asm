* Writes items of 30,000 bytes to queue FILL until a WRITEQ TS answers
* other than NORMAL. Returns 12 bytes:
*   0  the number of items written (6 digits)
*   6  the RESP of the write that failed (2 digits)
*   8  NORM when, after DELETEQ, an item can be written again
CICSTSF  DFHEIENT
         SR    6,6
AGAIN    DS    0H
         EXEC CICS WRITEQ TS QUEUE('FILL') FROM(ITEM) LENGTH(30000)    X
               RESP(RC)
         CLC   RC,=F'0'
         BNE   FULL
         LA    6,1(,6)
         B     AGAIN
FULL     CVD   6,DW
         UNPK  OUT(6),DW
         L     7,RC
         CVD   7,DW
         UNPK  OUT+6(2),DW
         NC    OUT(8),=8X'0F'
         OC    OUT(8),=8C'0'
         MVC   OUT+8(4),=CL4'FULL'
         EXEC CICS DELETEQ TS QUEUE('FILL')
         EXEC CICS WRITEQ TS QUEUE('FILL') FROM(ITEM) LENGTH(30000)    X
               RESP(RC)
         CLC   RC,=F'0'
         BNE   DONE
         MVC   OUT+8(4),=CL4'NORM'
DONE     DS    0H
         EXEC CICS RETURN COMMAREA(OUT) LENGTH(12)
         DFHEISTG
DW       DS    D
RC       DS    F
OUT      DS    CL12
ITEM     DS    CL30000
         DFHEIEND
         END   CICSTSF
