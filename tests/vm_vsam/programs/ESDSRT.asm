*---------------------------------------------------------------------*
* ESDSRT: adds records of 10, 15 and 20 bytes to the entry-sequenced  *
* cluster of DD ESDS and writes the address each PUT gives back, then *
* reads all records in order to the end (EODAD), then the second      *
* record by its address, with its length. Lines to SYSUT2.            *
* RC: 0 done, 16 an OPEN failed.                                      *
*---------------------------------------------------------------------*
ESDSRT   CSECT
         SAVE  (14,12)
         LR    12,15
         USING ESDSRT,12
         OPEN  (OUTDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         OPEN  (ESACB)
         LTR   15,15
         BNZ   FAIL
         MVC   REC,=CL20'FIRST'
         LA    2,10
         BAL   11,ADD
         MVC   REC,=CL20'SECOND RECORD'
         LA    2,15
         BAL   11,ADD
         ST    3,RBA2
         MVC   REC,=CL20'THIRD RECORD'
         LA    2,20
         BAL   11,ADD
         MVI   REC,C' '
         MVC   REC+1(19),REC
NEXT     GET   RPL=SEQRPL
         CLI   DONE,C'Y'
         BE    BYRBA
         BAL   11,SHOW
         B     NEXT
BYRBA    MVC   RBA,RBA2
         GET   RPL=DIRRPL
         BAL   11,SHOW
         MVC   LINE(4),=C'LEN '
         L     2,DIRRPL+48
         BAL   11,NUMBER
         CLOSE (ESACB)
         CLOSE (OUTDCB)
         RETURN (14,12),RC=0
FAIL     RETURN (14,12),RC=16
* PUT of register 2 bytes; register 3 and a line get the address.
ADD      ST    2,ADDRPL+48
         ST    11,SAVE11
         PUT   RPL=ADDRPL
         L     3,ADDRPL+64
         MVC   LINE(4),=C'RBA '
         LR    2,3
         BAL   11,NUMBER
         L     11,SAVE11
         BR    11
* A line of the 4 bytes at LINE and register 2 in 5 digits.
NUMBER   CVD   2,DW
         UNPK  LINE+4(5),DW
         MVI   LINE+9,C' '
         MVC   LINE+10(70),LINE+9
         PUT   OUTDCB,LINE
         BR    11
SHOW     MVI   LINE,C' '
         MVC   LINE+1(79),LINE
         MVC   LINE(20),REC
         PUT   OUTDCB,LINE
         MVI   REC,C' '
         MVC   REC+1(19),REC
         BR    11
EODEXIT  MVI   DONE,C'Y'
         BR    14
DONE     DC    C'N'
SAVE11   DC    F'0'
RBA      DC    F'0'
RBA2     DC    F'0'
DW       DS    D
LINE     DC    CL80' '
REC      DC    CL20' '
OUTDCB   DCB   DDNAME=SYSUT2,DSORG=PS,MACRF=(PM)
ESACB    ACB   DDNAME=ESDS,MACRF=(ADR,SEQ,DIR,IN,OUT),EXLST=EXITS
ADDRPL   RPL   ACB=ESACB,AREA=REC,AREALEN=20,OPTCD=(ADR,SEQ)
DIRRPL   RPL   ACB=ESACB,AREA=REC,AREALEN=20,ARG=RBA,OPTCD=(ADR,DIR)
SEQRPL   RPL   ACB=ESACB,AREA=REC,AREALEN=20,OPTCD=(ADR,SEQ)
EXITS    EXLST EODAD=EODEXIT
         END
