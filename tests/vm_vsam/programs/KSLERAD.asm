*---------------------------------------------------------------------*
* KSLERAD: through an ACB whose exit list has both LERAD and SYNAD,   *
* GETs key 999 (no such record) and PUTs key 010 again (a duplicate): *
* each exit taken writes its name and register 15 to SYSUT2.          *
* RC: 0 done, 16 an OPEN failed.                                      *
*---------------------------------------------------------------------*
KSLERAD  CSECT
         SAVE  (14,12)
         LR    12,15
         USING KSLERAD,12
         OPEN  (OUTDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         OPEN  (KSACB)
         LTR   15,15
         BNZ   FAIL
         MVC   KEY,=C'999'
         GET   RPL=DIRRPL
         MVC   REC,=CL20'010 AGAIN'
         PUT   RPL=SEQRPL
         CLOSE (KSACB)
         CLOSE (OUTDCB)
         RETURN (14,12),RC=0
FAIL     RETURN (14,12),RC=16
LEREXIT  ST    14,EXITRET
         MVC   LINE,=CL80'LERAD'
         B     SHOWRC
SYNEXIT  ST    14,EXITRET
         MVC   LINE,=CL80'SYNAD'
SHOWRC   CVD   15,DW
         UNPK  LINE+6(2),DW
         PUT   OUTDCB,LINE
         L     14,EXITRET
         BR    14
EXITRET  DC    F'0'
DW       DS    D
KEY      DC    CL3' '
REC      DC    CL20' '
LINE     DC    CL80' '
OUTDCB   DCB   DDNAME=SYSUT2,DSORG=PS,MACRF=(PM)
KSACB    ACB   DDNAME=KSDS,MACRF=(KEY,SEQ,DIR,IN,OUT),EXLST=EXITS
DIRRPL   RPL   ACB=KSACB,AREA=REC,AREALEN=20,ARG=KEY,OPTCD=(KEY,DIR)
SEQRPL   RPL   ACB=KSACB,AREA=REC,AREALEN=20,RECLEN=20,OPTCD=(KEY,SEQ)
EXITS    EXLST LERAD=LEREXIT,SYNAD=SYNEXIT
         END
