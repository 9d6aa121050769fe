*---------------------------------------------------------------------*
* RRDSNO: puts records into slots 3, 1 and 5 of the relative-record   *
* cluster of DD RRDS, puts slot 3 again (occupied: SYNAD), reads all  *
* records in order with their numbers to the end (EODAD) and reads    *
* the empty slot 2 (SYNAD). Lines to SYSUT2.                          *
* RC: 0 done, 16 an OPEN failed.                                      *
*---------------------------------------------------------------------*
RRDSNO   CSECT
         SAVE  (14,12)
         LR    12,15
         USING RRDSNO,12
         OPEN  (OUTDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         OPEN  (RRACB)
         LTR   15,15
         BNZ   FAIL
         MVC   RRN,=F'3'
         MVC   REC,=CL10'THREE'
         PUT   RPL=DIRRPL
         MVC   RRN,=F'1'
         MVC   REC,=CL10'ONE'
         PUT   RPL=DIRRPL
         MVC   RRN,=F'5'
         MVC   REC,=CL10'FIVE'
         PUT   RPL=DIRRPL
         MVC   RRN,=F'3'
         MVC   REC,=CL10'AGAIN'
         PUT   RPL=DIRRPL
NEXT     GET   RPL=SEQRPL
         CLI   DONE,C'Y'
         BE    EMPTY
         MVI   LINE,C' '
         MVC   LINE+1(79),LINE
         L     2,RRN
         CVD   2,DW
         UNPK  LINE(5),DW
         MVC   LINE+6(10),REC
         PUT   OUTDCB,LINE
         B     NEXT
EMPTY    MVC   RRN,=F'2'
         GET   RPL=DIRRPL
         CLOSE (RRACB)
         CLOSE (OUTDCB)
         RETURN (14,12),RC=0
FAIL     RETURN (14,12),RC=16
EODEXIT  MVI   DONE,C'Y'
         BR    14
ERREXIT  ST    14,EXITRET
         MVC   LINE(80),=CL80'SYNAD RC?'
         C     15,=F'8'
         BNE   ERRPUT
         MVC   LINE(9),=C'SYNAD RC8'
ERRPUT   PUT   OUTDCB,LINE
         L     14,EXITRET
         BR    14
EXITRET  DC    F'0'
DONE     DC    C'N'
RRN      DC    F'0'
DW       DS    D
LINE     DC    CL80' '
REC      DC    CL10' '
OUTDCB   DCB   DDNAME=SYSUT2,DSORG=PS,MACRF=(PM)
RRACB    ACB   DDNAME=RRDS,MACRF=(KEY,SEQ,DIR,IN,OUT),EXLST=EXITS
DIRRPL   RPL   ACB=RRACB,AREA=REC,AREALEN=10,RECLEN=10,ARG=RRN,        X
               OPTCD=(KEY,DIR)
SEQRPL   RPL   ACB=RRACB,AREA=REC,AREALEN=10,ARG=RRN,OPTCD=(KEY,SEQ)
EXITS    EXLST EODAD=EODEXIT,SYNAD=ERREXIT
         END
