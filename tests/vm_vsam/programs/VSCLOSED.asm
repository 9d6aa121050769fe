*---------------------------------------------------------------------*
* VSCLOSED: opens and closes the ACB of DD KSDS, then makes each      *
* request through its RPL: GET, PUT, POINT, ERASE, ENDREQ. Each is a  *
* logical error (register 15 = 8) after which the program goes on.    *
* The exit list's LERAD is not taken: the ACB is not open.            *
* RC: 0 done, 8 a request gave another register 15, 12 the LERAD was  *
* taken, 16 OPEN failed.                                              *
*---------------------------------------------------------------------*
VSCLOSED CSECT
         SAVE  (14,12)
         LR    12,15
         USING VSCLOSED,12
         OPEN  (KSACB)
         LTR   15,15
         BNZ   FAIL
         CLOSE (KSACB)
         GET   RPL=KSRPL
         C     15,=F'8'
         BNE   OTHER
         PUT   RPL=KSRPL
         C     15,=F'8'
         BNE   OTHER
         POINT RPL=KSRPL
         C     15,=F'8'
         BNE   OTHER
         ERASE RPL=KSRPL
         C     15,=F'8'
         BNE   OTHER
         VSAMCALL KSRPL,4
         C     15,=F'8'
         BNE   OTHER
         CLC   EXITED,=F'0'
         BNE   EXIT
         WTO   'WENT ON'
         RETURN (14,12),RC=0
OTHER    RETURN (14,12),RC=8
EXIT     RETURN (14,12),RC=12
FAIL     RETURN (14,12),RC=16
LEREXIT  MVC   EXITED,=F'1'
         BR    14
EXITED   DC    F'0'
KEY      DC    CL3'020'
REC      DC    CL20'020 AGAIN'
KSACB    ACB   DDNAME=KSDS,MACRF=(KEY,DIR,IN,OUT),EXLST=EXITS
KSRPL    RPL   ACB=KSACB,AREA=REC,AREALEN=20,RECLEN=20,ARG=KEY,        X
               OPTCD=(KEY,DIR)
EXITS    EXLST LERAD=LEREXIT
         END
