*---------------------------------------------------------------------*
* DART: direct access by relative block. Writes block 2 ("C"), block  *
* 0 ("A") and block 2 again ("Z", a rewrite), then reads blocks 2, 0  *
* and 1 (the gap) and PUTs them to SYSUT2, and reads block 5, past    *
* the end, which takes EODAD. Blocks are 20 bytes.                    *
* RC: 0 done, 8 an OPEN failed, 12 no end of data at block 5.         *
*---------------------------------------------------------------------*
DART     CSECT
         SAVE  (14,12)
         LR    12,15
         USING DART,12
         OPEN  (DAOUT,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         MVC   BLOCKNO,=F'2'
         WRITE W1,DI,DAOUT,CBLOCK,'S',,BLOCKNO
         CHECK W1
         MVC   BLOCKNO,=F'0'
         WRITE W2,DI,DAOUT,ABLOCK,'S',,BLOCKNO
         CHECK W2
         MVC   BLOCKNO,=F'2'
         WRITE W3,DI,DAOUT,ZBLOCK,'S',,BLOCKNO
         CHECK W3
         CLOSE (DAOUT)
         OPEN  (DAIN,(INPUT),OUTDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         MVC   BLOCKNO,=F'2'
         BAL   11,READONE
         MVC   BLOCKNO,=F'0'
         BAL   11,READONE
         MVC   BLOCKNO,=F'1'
         BAL   11,READONE
         MVC   BLOCKNO,=F'5'
         BAL   11,READONE
         CLOSE (DAIN,,OUTDCB)
         RETURN (14,12),RC=12
EOD      CLOSE (DAIN,,OUTDCB)
         RETURN (14,12),RC=0
FAIL     RETURN (14,12),RC=8
READONE  READ  RDB,DI,DAIN,INBLOCK,'S',,BLOCKNO
         CHECK RDB
         PUT   OUTDCB,INBLOCK
         BR    11
BLOCKNO  DC    F'0'
ABLOCK   DC    20C'A'
CBLOCK   DC    20C'C'
ZBLOCK   DC    20C'Z'
INBLOCK  DS    CL20
DAOUT    DCB   DDNAME=DAFILE,DSORG=DA,MACRF=(W),EODAD=EOD
DAIN     DCB   DDNAME=DAFILE,DSORG=DA,MACRF=(R),EODAD=EOD
OUTDCB   DCB   DDNAME=SYSUT2,DSORG=PS,MACRF=(PM)
         END
