*---------------------------------------------------------------------*
* KSMANY: PUTs records with keys 00000000, 00000001, ... into DD KSDS *
* and says PUT DONE on the console after each, until it is killed.    *
* RC: 16 the OPEN or a PUT failed.                                    *
*---------------------------------------------------------------------*
KSMANY   CSECT
         SAVE  (14,12)
         LR    12,15
         USING KSMANY,12
         OPEN  (KSACB)
         LTR   15,15
         BNZ   FAIL
         SR    3,3
LOOP     CVD   3,DW
         UNPK  REC(8),DW
         PUT   RPL=KSRPL
         LTR   15,15
         BNZ   FAIL
         WTO   'PUT DONE'
         LA    3,1(,3)
         B     LOOP
FAIL     RETURN (14,12),RC=16
DW       DS    D
REC      DC    CL20' '
KSACB    ACB   DDNAME=KSDS,MACRF=(KEY,SEQ,OUT)
KSRPL    RPL   ACB=KSACB,AREA=REC,AREALEN=20,RECLEN=20,OPTCD=(KEY,SEQ)
         END
