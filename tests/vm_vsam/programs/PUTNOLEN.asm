*---------------------------------------------------------------------*
* PUTNOLEN: PUTs one record into the key-sequenced cluster of DD KSDS *
* through an RPL that gives neither RECLEN nor AREALEN.               *
* RC: 0 the PUT returned, 16 the OPEN failed.                         *
*---------------------------------------------------------------------*
PUTNOLEN CSECT
         SAVE  (14,12)
         LR    12,15
         USING PUTNOLEN,12
         OPEN  (KSACB)
         LTR   15,15
         BNZ   FAIL
         PUT   RPL=KSRPL
         CLOSE (KSACB)
         RETURN (14,12),RC=0
FAIL     RETURN (14,12),RC=16
REC      DC    CL20'060 FOXTROT'
KSACB    ACB   DDNAME=KSDS,MACRF=(KEY,SEQ,OUT)
KSRPL    RPL   ACB=KSACB,AREA=REC,OPTCD=(KEY,SEQ)
         END
