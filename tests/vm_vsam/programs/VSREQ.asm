*---------------------------------------------------------------------*
* VSREQ: reads DD KSDS to the end without an exit list (register 15   *
* becomes 8 and the program goes on after the GET), makes request 4   *
* (nothing to do: register 15 = 0), says CODE 4 DONE, then makes      *
* requests 2 and 255, which the machine does not serve: each a        *
* logical error, register 15 = 8.                                     *
* RC: 0 done, 4 no end of data, 8 a request gave another register 15. *
*---------------------------------------------------------------------*
VSREQ    CSECT
         SAVE  (14,12)
         LR    12,15
         USING VSREQ,12
         OPEN  (KSACB)
         LTR   15,15
         BNZ   FAIL
LOOP     GET   RPL=KSRPL
         LTR   15,15
         BZ    LOOP
         C     15,=F'8'
         BNE   NOEND
         VSAMCALL KSRPL,4
         LTR   15,15
         BNZ   FAIL
         WTO   'CODE 4 DONE'
         VSAMCALL KSRPL,2
         C     15,=F'8'
         BNE   FAIL
         VSAMCALL KSRPL,255
         C     15,=F'8'
         BNE   FAIL
         CLOSE (KSACB)
         RETURN (14,12),RC=0
NOEND    RETURN (14,12),RC=4
FAIL     RETURN (14,12),RC=8
REC      DS    CL20
KSACB    ACB   DDNAME=KSDS,MACRF=(KEY,SEQ,IN)
KSRPL    RPL   ACB=KSACB,AREA=REC,AREALEN=20,OPTCD=(KEY,SEQ)
         END
