*---------------------------------------------------------------------*
* KSKILL: PUTs record 060 into DD KSDS, says PUT DONE on the console  *
* and loops until it is killed.                                       *
*---------------------------------------------------------------------*
KSKILL   CSECT
         SAVE  (14,12)
         LR    12,15
         USING KSKILL,12
         OPEN  (KSACB)
         LTR   15,15
         BNZ   FAIL
         PUT   RPL=KSRPL
         WTO   'PUT DONE'
SPIN     B     SPIN
FAIL     RETURN (14,12),RC=16
REC      DC    CL20'060 KILLED'
KSACB    ACB   DDNAME=KSDS,MACRF=(KEY,SEQ,OUT)
KSRPL    RPL   ACB=KSACB,AREA=REC,AREALEN=20,RECLEN=20,OPTCD=(KEY,SEQ)
         END
