*---------------------------------------------------------------------*
* KSLOAD: loads the lines of SYSIN (20-byte records, key in columns   *
* 1-3) into the key-sequenced cluster of DD KSDS with PUT. A          *
* duplicate key takes the SYNAD exit, which counts it.                *
* RC: the number of duplicate keys; 16 an OPEN failed or an exit was  *
* entered without register 15 = 8.                                    *
*---------------------------------------------------------------------*
KSLOAD   CSECT
         SAVE  (14,12)
         LR    12,15
         USING KSLOAD,12
         OPEN  (INDCB,(INPUT))
         LTR   15,15
         BNZ   FAIL
         OPEN  (KSACB)
         LTR   15,15
         BNZ   FAIL
LOOP     GET   INDCB,LINE
         MVC   REC,LINE
         PUT   RPL=KSRPL
         B     LOOP
EOF      CLOSE (INDCB)
         CLOSE (KSACB)
         L     15,DUPS
         RETURN (14,12),RC=(15)
FAIL     RETURN (14,12),RC=16
DUPEXIT  C     15,=F'8'
         BNE   FAIL
         L     2,DUPS
         LA    2,1(,2)
         ST    2,DUPS
         BR    14
DUPS     DC    F'0'
LINE     DS    CL80
REC      DS    CL20
INDCB    DCB   DDNAME=SYSIN,DSORG=PS,MACRF=(GM),EODAD=EOF
KSACB    ACB   DDNAME=KSDS,MACRF=(KEY,SEQ,OUT),EXLST=EXITS
KSRPL    RPL   ACB=KSACB,AREA=REC,AREALEN=20,RECLEN=20,OPTCD=(KEY,SEQ)
EXITS    EXLST SYNAD=DUPEXIT
         END
