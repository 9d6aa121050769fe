*---------------------------------------------------------------------*
* KSEXLST: reads DD KSDS to the end through an ACB whose exit list    *
* (VSAM layout, first byte 0) has an EODAD entry: the end of data     *
* takes the exit, which ends the program with the number of records   *
* read as its RC. RC 99: the end of data did not take the exit; 16:   *
* the OPEN failed.                                                    *
*---------------------------------------------------------------------*
KSEXLST  CSECT
         SAVE  (14,12)
         LR    12,15
         USING KSEXLST,12
         OPEN  (KSACB)
         LTR   15,15
         BNZ   FAIL
LOOP     GET   RPL=KSRPL
         LTR   15,15
         BNZ   NOEXIT
         L     2,COUNT
         LA    2,1(,2)
         ST    2,COUNT
         B     LOOP
ATEND    CLOSE (KSACB)
         L     15,COUNT
         RETURN (14,12),RC=(15)
NOEXIT   RETURN (14,12),RC=99
FAIL     RETURN (14,12),RC=16
COUNT    DC    F'0'
REC      DS    CL20
KSACB    ACB   DDNAME=KSDS,MACRF=(KEY,SEQ,IN),EXLST=EXITS
KSRPL    RPL   ACB=KSACB,AREA=REC,AREALEN=20,OPTCD=(KEY,SEQ)
EXITS    DC    X'00',X'00',AL2(15),X'00'
         DC    X'80',AL4(ATEND)
         DC    X'00',AL4(0)
         DC    X'00',AL4(0)
         END
