*---------------------------------------------------------------------*
* UPDSOME: opens DD DATA UPDAT and READs each block ('S'); a block    *
* whose first byte is C'U' gets C'*' there and is written back in     *
* place ('S': the block's length), the others are not written. When   *
* parameter 1 begins with C'A', the step ends by ABEND 123 after the  *
* last block, DATA not closed; otherwise DATA is closed.              *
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
         BNE   CLOSE
         ABEND 123
CLOSE    CLOSE (UPDDCB)
         L     13,SAVE+4
         RETURN (14,12),RC=0
FAIL     L     13,SAVE+4
         RETURN (14,12),RC=8
SAVE     DS    18F
UPDDCB   DCB   DDNAME=DATA,DSORG=PS,MACRF=(RP,WP),EODAD=EOD
BUF      DS    CL8000
         END
