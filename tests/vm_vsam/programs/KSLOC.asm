*---------------------------------------------------------------------*
* KSLOC: reads the key-sequenced cluster of DD KSDS in locate mode:   *
* each GET leaves the record's address in PTR; the records go to      *
* SYSUT2. The cluster is then closed, opened and read once more.      *
* RC: 0 done, 4 the buffer moved between GETs of one open, 16 an OPEN *
* failed.                                                             *
*---------------------------------------------------------------------*
KSLOC    CSECT
         SAVE  (14,12)
         LR    12,15
         USING KSLOC,12
         OPEN  (OUTDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         OPEN  (KSACB)
         LTR   15,15
         BNZ   FAIL
         GET   RPL=LOCRPL
         MVC   FIRST,PTR
NEXT     BAL   11,SHOW
         GET   RPL=LOCRPL
         CLI   DONE,C'Y'
         BE    AGAIN
         CLC   PTR,FIRST
         BNE   MOVED
         B     NEXT
AGAIN    CLOSE (KSACB)
         OPEN  (KSACB)
         LTR   15,15
         BNZ   FAIL
         GET   RPL=LOCRPL
         BAL   11,SHOW
         CLOSE (KSACB)
         CLOSE (OUTDCB)
         RETURN (14,12),RC=0
MOVED    RETURN (14,12),RC=4
FAIL     RETURN (14,12),RC=16
* The record at PTR, record length bytes, as a line.
SHOW     MVI   LINE,C' '
         MVC   LINE+1(79),LINE
         L     2,PTR
         L     3,LOCRPL+48
         BCTR  3,0
         EX    3,MOVEREC
         PUT   OUTDCB,LINE
         BR    11
MOVEREC  MVC   LINE(0),0(2)
EODEXIT  MVI   DONE,C'Y'
         BR    14
DONE     DC    C'N'
PTR      DC    F'0'
FIRST    DC    F'0'
LINE     DS    CL80
OUTDCB   DCB   DDNAME=SYSUT2,DSORG=PS,MACRF=(PM)
KSACB    ACB   DDNAME=KSDS,MACRF=(KEY,SEQ,IN),EXLST=EXITS
LOCRPL   RPL   ACB=KSACB,AREA=PTR,AREALEN=4,OPTCD=(KEY,SEQ,LOC)
EXITS    EXLST EODAD=EODEXIT
         END
