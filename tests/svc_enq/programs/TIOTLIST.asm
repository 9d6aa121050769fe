*---------------------------------------------------------------------*
* TIOTLIST: EXTRACT TIOT, then one 16-byte REPORT record with the job *
* and step names and one per DD entry: its name and status byte A.   *
* RC 0 listed; 4 a second EXTRACT answered another address, or COMM  *
* did not answer 2004; 8 OPEN failed.                                *
*---------------------------------------------------------------------*
TIOTLIST CSECT
         SAVE  (14,12)
         LR    12,15
         USING TIOTLIST,12
         OPEN  (OUTDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         EXTRACT ANSWER,FIELDS=TIOT
         L     2,ANSWER
         MVC   REC(16),0(2)
         PUT   OUTDCB,REC
         LA    3,24(,2)
LOOP     CLI   0(3),0
         BE    DONE
         MVI   REC,C' '
         MVC   REC+1(15),REC
         MVC   REC(8),4(3)
         MVC   REC+8(1),1(3)
         PUT   OUTDCB,REC
         LA    3,20(,3)
         B     LOOP
DONE     CLOSE (OUTDCB)
         EXTRACT BOTH,FIELDS=(TIOT,COMM)
         CLC   BOTH(4),ANSWER
         BNE   OTHER
         CLC   BOTH+4(4),=F'2004'
         BNE   OTHER
         RETURN (14,12),RC=0
OTHER    RETURN (14,12),RC=4
FAIL     RETURN (14,12),RC=8
ANSWER   DC    F'0'
BOTH     DC    2F'0'
REC      DS    CL16
OUTDCB   DCB   DDNAME=REPORT,DSORG=PS,MACRF=(PM)
         LTORG
         END
