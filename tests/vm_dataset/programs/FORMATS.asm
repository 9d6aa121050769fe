*---------------------------------------------------------------------*
* FORMATS: three DCBs on DD OUT, each opened for output in turn and,  *
* when the open succeeds, given one record: VB LRECL 84, FB LRECL 100 *
* and FB LRECL 80. RC: the sum of 1, 2 and 4 for the opens refused   *
* with register 15 = 8; 16 when an open fails with another code.      *
*---------------------------------------------------------------------*
FORMATS  CSECT
         SAVE  (14,12)
         LR    12,15
         USING FORMATS,12
         SR    11,11
         OPEN  (VBDCB,(OUTPUT))
         LTR   15,15
         BZ    VBPUT
         C     15,=F'8'
         BNE   BADCODE
         LA    11,1(,11)
         B     FB100
VBPUT    PUT   VBDCB,VBREC
         CLOSE (VBDCB)
FB100    OPEN  (LONGDCB,(OUTPUT))
         LTR   15,15
         BZ    LONGPUT
         C     15,=F'8'
         BNE   BADCODE
         LA    11,2(,11)
         B     FB80
LONGPUT  PUT   LONGDCB,LONGREC
         CLOSE (LONGDCB)
FB80     OPEN  (FBDCB,(OUTPUT))
         LTR   15,15
         BZ    FBPUT
         C     15,=F'8'
         BNE   BADCODE
         LA    11,4(,11)
         B     DONE
FBPUT    PUT   FBDCB,FBREC
         CLOSE (FBDCB)
DONE     LR    15,11
         RETURN (14,12),RC=(15)
BADCODE  LA    15,16
         RETURN (14,12),RC=(15)
         LTORG
VBREC    DC    AL2(14),AL2(0),CL10'VB RECORD'
LONGREC  DC    CL100'FB 100 RECORD'
FBREC    DC    CL80'FB 80 RECORD'
VBDCB    DCB   DDNAME=OUT,DSORG=PS,MACRF=(PM),RECFM=VB,LRECL=84
LONGDCB  DCB   DDNAME=OUT,DSORG=PS,MACRF=(PM),RECFM=FB,LRECL=100
FBDCB    DCB   DDNAME=OUT,DSORG=PS,MACRF=(PM),RECFM=FB,LRECL=80
         END
