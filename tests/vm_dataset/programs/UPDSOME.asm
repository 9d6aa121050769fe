*---------------------------------------------------------------------*
* UPDSOME: opens DD DATA UPDAT and READs each block ('S'); a block    *
* whose first byte is C'U' gets C'*' there and is written back in     *
* place ('S': the block's length), the others are not written. After  *
* the last block parameter 1 says how the step ends: C closes DATA    *
* and returns RC 0; with DATA still open, A ABEND 123, F an SVC the   *
* machine does not serve, L says WAITING and loops for ever.          *
* RC: 0 done; 8 the OPEN failed.                                      *
*---------------------------------------------------------------------*
UPDSOME  CSECT
         SAVE  (14,12)
         LR    12,15
         USING UPDSOME,12
         ST    13,SAVE+4
         LA    13,SAVE
         L     2,0(,1)             PARAMETER 1
         OPEN  (UPDDCB,(UPDAT))
         LTR   15,15
         BNZ   FAIL
NEXT     READ  RDECB,SF,UPDDCB,BUF,'S'
         CHECK RDECB
         CLI   BUF,C'U'
         BNE   NEXT
         MVI   BUF,C'*'
         WRITE WDECB,SF,UPDDCB,BUF,'S'
         CHECK WDECB
         B     NEXT
EOD      CLI   0(2),C'A'
         BE    ABEND
         CLI   0(2),C'F'
         BE    FAILURE
         CLI   0(2),C'L'
         BE    LOOP
         CLOSE (UPDDCB)
         L     13,SAVE+4
         RETURN (14,12),RC=0
FAIL     L     13,SAVE+4
         RETURN (14,12),RC=8
ABEND    ABEND 123
FAILURE  SVC   200                 NOT SERVED
LOOP     WTO   'WAITING'
SPIN     B     SPIN
SAVE     DS    18F
UPDDCB   DCB   DDNAME=DATA,DSORG=PS,MACRF=(RP,WP),EODAD=EOD
BUF      DS    CL8000
         END
