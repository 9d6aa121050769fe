*---------------------------------------------------------------------*
* BSAMBLK: BSAM block by block. Parameter 1: a mode, a length kind    *
* and, for kind N and mode L, five digits.                            *
*   mode C: READ each block of DD IN ('S') and WRITE it to DD OUT;    *
*   mode L: as C, but each READ has the five digits as its length     *
*           and each WRITE the length the READ gave (kind unused);    *
*   mode U: open DD DATA UPDAT, READ each block ('S'), put a '*' in   *
*           its first byte and WRITE it back;                         *
*   mode G or P: put 'QSAM' to DD REPORT, then open DD IN for GET (G) *
*           or DD OUT for PUT (P), and end.                           *
*   kind S: the WRITE's length is 'S'; R: the length the READ gave    *
*           (the request less the residual count in the status area  *
*           DECB+16 addresses); N: the five digits.                  *
* Each READ puts 'READ nnnnn', the block's length, to DD REPORT. The  *
* area is blanked before each READ. The DCBs give no record format,   *
* length or block size: OPEN takes them from the data set.           *
* RC: 0 done; 8 an OPEN failed.                                       *
*---------------------------------------------------------------------*
BSAMBLK  CSECT
         SAVE  (14,12)
         LR    12,15
         USING BSAMBLK,12
         ST    13,SAVE+4
         LA    13,SAVE
         L     2,0(,1)             PARAMETER 1
         OPEN  (REPORT,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         CLI   0(2),C'L'
         BE    DIGITS
         CLI   1(2),C'N'
         BNE   MODE
DIGITS   PACK  DW,2(5,2)
         CVB   6,DW                THE LENGTH TO WRITE (L: TO READ)
MODE     CLI   0(2),C'U'
         BE    UPDATE
         CLI   0(2),C'G'
         BE    QSAMGET
         CLI   0(2),C'P'
         BE    QSAMPUT
         LA    4,INDCB
         LA    3,OUTDCB
         OPEN  (INDCB,(INPUT),OUTDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         B     NEXT
UPDATE   LA    4,UPDDCB
         LR    3,4
         OPEN  (UPDDCB,(UPDAT))
         LTR   15,15
         BNZ   FAIL
NEXT     LA    8,BUF               BLANK THE AREA
         L     9,BUFLEN
         SR    10,10
         L     11,PADBLANK
         MVCL  8,10
         CLI   0(2),C'L'
         BE    READL
         READ  RDECB,SF,(4),BUF,'S'
         CHECK RDECB
         LA    7,RDECB
         B     READLEN
READL    STH   6,LDECB+6
         READ  LDECB,SF,(4),BUF,1
         CHECK LDECB
         LA    7,LDECB
READLEN  LH    5,6(,7)             THE REQUEST
         L     1,16(,7)            THE STATUS AREA
         SH    5,14(,1)            LESS THE RESIDUAL COUNT
         CVD   5,DW
         UNPK  LINE+5(5),DW
         NI    LINE+9,X'0F'            THE LAST DIGIT WITHOUT ITS SIGN
         OI    LINE+9,C'0'
         PUT   REPORT,LINE
         CLI   0(2),C'U'
         BNE   KIND
         MVI   BUF,C'*'
KIND     CLI   0(2),C'L'
         BE    WRITEL
         CLI   1(2),C'S'
         BE    WRITES
         CLI   1(2),C'R'
         BNE   WRITEN
         LR    6,5
WRITEN   STH   6,WDECBN+6
         WRITE WDECBN,SF,(3),BUF,1
         CHECK WDECBN
         B     NEXT
WRITEL   STH   5,WDECBL+6
         WRITE WDECBL,SF,(3),BUF,1
         CHECK WDECBL
         B     NEXT
WRITES   WRITE WDECBS,SF,(3),BUF,'S'
         CHECK WDECBS
         B     NEXT
QSAMGET  PUT   REPORT,QSAMLINE
         OPEN  (GETDCB,(INPUT))
         LA    4,GETDCB
         B     QSAMEND
QSAMPUT  PUT   REPORT,QSAMLINE
         OPEN  (PUTDCB,(OUTPUT))
         LA    4,PUTDCB
QSAMEND  LTR   15,15
         BNZ   FAIL
         LR    3,4
EOD      CLOSE ((4))
         CR    3,4
         BE    DONE
         CLOSE ((3))
DONE     CLOSE (REPORT)
         L     13,SAVE+4
         RETURN (14,12),RC=0
FAIL     L     13,SAVE+4
         RETURN (14,12),RC=8
SAVE     DS    18F
DW       DS    D
BUFLEN   DC    A(L'BUF)
PADBLANK DC    C' ',AL3(0)
LINE     DC    CL80'READ'
QSAMLINE DC    CL80'QSAM'
REPORT   DCB   DDNAME=REPORT,DSORG=PS,MACRF=(PM)
INDCB    DCB   DDNAME=IN,DSORG=PS,MACRF=(R),EODAD=EOD
OUTDCB   DCB   DDNAME=OUT,DSORG=PS,MACRF=(W)
UPDDCB   DCB   DDNAME=DATA,DSORG=PS,MACRF=(RP,WP),EODAD=EOD
GETDCB   DCB   DDNAME=IN,DSORG=PS,MACRF=(GM),EODAD=EOD
PUTDCB   DCB   DDNAME=OUT,DSORG=PS,MACRF=(PM)
BUF      DS    CL8200
         END
