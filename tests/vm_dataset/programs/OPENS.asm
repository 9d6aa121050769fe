*---------------------------------------------------------------------*
* OPENS: OPEN failures. A DCB whose DD is missing fails (RC 8 from    *
* OPEN); LOCK1 opened for output holds its data set, so LOCK2 (the    *
* same data set) fails; after LOCK1 is closed the same LOCK2 DCB      *
* opens. RC: 0 as described, else the number of the step that went   *
* otherwise (1 to 5).                                                 *
*---------------------------------------------------------------------*
OPENS    CSECT
         SAVE  (14,12)
         LR    12,15
         USING OPENS,12
         LA    11,1
         OPEN  (NODCB,(INPUT))
         C     15,=F'8'
         BNE   STOP
         LA    11,2
         OPEN  (LOCK1,(OUTPUT))
         LTR   15,15
         BNZ   STOP
         LA    11,3
         OPEN  (LOCK2,(OUTPUT))
         C     15,=F'8'
         BNE   STOP
         CLOSE (LOCK1)
         LA    11,4
         OPEN  (LOCK2,(OUTPUT))
         LTR   15,15
         BNZ   STOP
         LA    11,5
         PUT   LOCK2,REC
         CLOSE (LOCK2)
         SR    11,11
STOP     LR    15,11
         RETURN (14,12),RC=(15)
REC      DC    CL80'WRITTEN AFTER THE LOCK WENT'
NODCB    DCB   DDNAME=NODD,DSORG=PS,MACRF=(GM)
LOCK1    DCB   DDNAME=LOCK1,DSORG=PS,MACRF=(PM)
LOCK2    DCB   DDNAME=LOCK2,DSORG=PS,MACRF=(PM)
         END
