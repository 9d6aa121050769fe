*---------------------------------------------------------------------*
* KSUPD: updates record 020 of DD KSDS (GET for update, PUT of one    *
* byte more: the RPL's record length is set), erases                 *
* record 030 (GET for update, ERASE) and erases it again: it is gone  *
* (SYNAD).                                                            *
* RC: 0 done, 4 the second ERASE took no SYNAD, 16 an OPEN failed.    *
*---------------------------------------------------------------------*
KSUPD    CSECT
         SAVE  (14,12)
         LR    12,15
         USING KSUPD,12
         OPEN  (KSACB)
         LTR   15,15
         BNZ   FAIL
         MVC   KEY,=C'020'
         GET   RPL=UPDRPL
         MVC   REC+4(6),=C'BRAVO2'
         LA    2,10
         ST    2,UPDRPL+48
         PUT   RPL=UPDRPL
         MVC   KEY,=C'030'
         GET   RPL=UPDRPL
         ERASE RPL=UPDRPL
         ERASE RPL=UPDRPL
         CLOSE (KSACB)
         L     15,RC
         RETURN (14,12),RC=(15)
FAIL     RETURN (14,12),RC=16
ERREXIT  C     15,=F'8'
         BNE   FAIL
         XC    RC,RC
         BR    14
RC       DC    F'4'
KEY      DC    CL3' '
REC      DS    CL20
KSACB    ACB   DDNAME=KSDS,MACRF=(KEY,DIR,IN,OUT),EXLST=EXITS
UPDRPL   RPL   ACB=KSACB,AREA=REC,AREALEN=20,RECLEN=20,ARG=KEY,        X
               OPTCD=(KEY,DIR,UPD)
EXITS    EXLST SYNAD=ERREXIT
         END
