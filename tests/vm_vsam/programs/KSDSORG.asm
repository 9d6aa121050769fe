*---------------------------------------------------------------------*
* KSDSORG: clears the DSORG field of its ACB (X'0008' as the ACB      *
* macro makes it) before OPEN, then reads DD KSDS to the end.         *
* RC: the number of records read; 16 the OPEN failed.                 *
*---------------------------------------------------------------------*
KSDSORG  CSECT
         SAVE  (14,12)
         LR    12,15
         USING KSDSORG,12
         XC    KSACB+26(2),KSACB+26
         OPEN  (KSACB)
         LTR   15,15
         BNZ   FAIL
LOOP     GET   RPL=KSRPL
         LTR   15,15
         BNZ   ATEND
         L     2,COUNT
         LA    2,1(,2)
         ST    2,COUNT
         B     LOOP
ATEND    CLOSE (KSACB)
         L     15,COUNT
         RETURN (14,12),RC=(15)
FAIL     RETURN (14,12),RC=16
COUNT    DC    F'0'
REC      DS    CL20
KSACB    ACB   DDNAME=KSDS,MACRF=(KEY,SEQ,IN)
KSRPL    RPL   ACB=KSACB,AREA=REC,AREALEN=20,OPTCD=(KEY,SEQ)
         END
