*---------------------------------------------------------------------*
* KSBAD: a GET whose record area (its length) reaches past the        *
* storage; the run ends with the protection message.                  *
*---------------------------------------------------------------------*
KSBAD    CSECT
         SAVE  (14,12)
         LR    12,15
         USING KSBAD,12
         OPEN  (KSACB)
         LTR   15,15
         BNZ   FAIL
         GET   RPL=BADRPL
         RETURN (14,12),RC=0
FAIL     RETURN (14,12),RC=16
REC      DS    CL20
KSACB    ACB   DDNAME=KSDS,MACRF=(KEY,SEQ,IN)
BADRPL   RPL   ACB=KSACB,AREA=REC,AREALEN=X'7FFFFFFF',OPTCD=(KEY,SEQ)
         END
