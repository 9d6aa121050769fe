*---------------------------------------------------------------------*
* KSHOLD: opens the key-sequenced cluster of DD KSDS for output, PUTs *
* record 060, says HELD on the console and holds the cluster open     *
* until the operator replies.                                         *
* RC: 0 done, 16 the OPEN or the PUT failed.                          *
*---------------------------------------------------------------------*
KSHOLD   CSECT
         SAVE  (14,12)
         LR    12,15
         USING KSHOLD,12
         OPEN  (KSACB)
         LTR   15,15
         BNZ   FAIL
         PUT   RPL=KSRPL
         LTR   15,15
         BNZ   FAIL
         WTOR  'HELD',REPLY,4,ECB
         CLOSE (KSACB)
         RETURN (14,12),RC=0
FAIL     RETURN (14,12),RC=16
ECB      DC    F'0'
REPLY    DS    CL4
REC      DC    CL20'060 HELD'
KSACB    ACB   DDNAME=KSDS,MACRF=(KEY,SEQ,OUT)
KSRPL    RPL   ACB=KSACB,AREA=REC,AREALEN=20,RECLEN=20,OPTCD=(KEY,SEQ)
         END
