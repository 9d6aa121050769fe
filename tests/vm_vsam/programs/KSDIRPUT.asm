*---------------------------------------------------------------------*
* KSDIRPUT: adds two records to the key-sequenced cluster of DD KSDS  *
* with direct keyed PUTs: one whose search argument is another field  *
* (holding 999), one whose RPL has no search argument. Each record is *
* stored under the key in its own first 3 bytes.                      *
* RC: 0 done, 8 a PUT failed, 16 the OPEN failed.                     *
*---------------------------------------------------------------------*
KSDIRPUT CSECT
         SAVE  (14,12)
         LR    12,15
         USING KSDIRPUT,12
         OPEN  (KSACB)
         LTR   15,15
         BNZ   FAIL
         MVC   REC,=CL20'025 ARGUMENT'
         PUT   RPL=ARGRPL
         LTR   15,15
         BNZ   PUTFAIL
         MVC   REC,=CL20'035 NO ARGUMENT'
         PUT   RPL=NOARGRPL
         LTR   15,15
         BNZ   PUTFAIL
         CLOSE (KSACB)
         RETURN (14,12),RC=0
PUTFAIL  RETURN (14,12),RC=8
FAIL     RETURN (14,12),RC=16
OTHER    DC    C'999'
REC      DS    CL20
KSACB    ACB   DDNAME=KSDS,MACRF=(KEY,DIR,OUT)
ARGRPL   RPL   ACB=KSACB,AREA=REC,AREALEN=20,RECLEN=20,ARG=OTHER,      X
               OPTCD=(KEY,DIR)
NOARGRPL RPL   ACB=KSACB,AREA=REC,AREALEN=20,RECLEN=20,OPTCD=(KEY,DIR)
         END
