*---------------------------------------------------------------------*
* KSERASE: ERASE as the first request on the cluster of DD KSDS, with *
* no GET for update before it: a logical error.                       *
* RC: register 15 after the ERASE when the error exit was taken and   *
* SHOWCB gives feedback code 92; 4 no exit, 12 another feedback code, *
* 16 OPEN failed.                                                     *
*---------------------------------------------------------------------*
KSERASE  CSECT
         SAVE  (14,12)
         LR    12,15
         USING KSERASE,12
         OPEN  (KSACB)
         LTR   15,15
         BNZ   FAIL
         ERASE RPL=ERPL
         ST    15,ERASERC
         SHOWCB RPL=ERPL,AREA=FDBK,LENGTH=4,FIELDS=(FDBK)
         CLOSE (KSACB)
         CLC   EXITED,=F'1'
         BNE   NOEXIT
         CLC   FDBK,=F'92'
         BNE   OTHER
         L     15,ERASERC
         RETURN (14,12),RC=(15)
NOEXIT   RETURN (14,12),RC=4
OTHER    RETURN (14,12),RC=12
FAIL     RETURN (14,12),RC=16
ERREXIT  MVC   EXITED,=F'1'
         BR    14
ERASERC  DC    F'0'
FDBK     DC    F'0'
EXITED   DC    F'0'
KEY      DC    CL3'020'
REC      DS    CL20
KSACB    ACB   DDNAME=KSDS,MACRF=(KEY,DIR,IN,OUT),EXLST=EXITS
ERPL     RPL   ACB=KSACB,AREA=REC,AREALEN=20,RECLEN=20,ARG=KEY,        X
               OPTCD=(KEY,DIR,UPD)
EXITS    EXLST SYNAD=ERREXIT
         END
