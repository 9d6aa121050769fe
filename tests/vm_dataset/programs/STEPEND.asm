*---------------------------------------------------------------------*
* STEPEND: PUTs a record to DD DONE and CLOSEs it, PUTs two records  *
* to DD OUT, then ends as parameter 1 says with OUT still open:       *
* N returns RC 0, A ABEND 100, P a program check (divide by zero),    *
* D one on bytes that are no packed decimal, R a PR with no BAKR,     *
* F an SVC the machine does not serve, L says WRITING and PUTs to OUT *
* for ever, W branches to X'5C', Z branches to 0, M PUTs through a    *
* DCB whose OPEN failed (DD MISS not given, the return code not       *
* tested). RC 8: an OPEN failed.                                      *
*---------------------------------------------------------------------*
STEPEND  CSECT
         SAVE  (14,12)
         LR    12,15
         USING STEPEND,12
         L     2,0(,1)             PARAMETER 1
         OPEN  (DONEDCB,(OUTPUT),OUTDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         PUT   DONEDCB,REC1
         CLOSE (DONEDCB)
         PUT   OUTDCB,REC1
         PUT   OUTDCB,REC2
         CLI   0(2),C'A'
         BE    ABEND
         CLI   0(2),C'P'
         BE    CHECK
         CLI   0(2),C'D'
         BE    DATA
         CLI   0(2),C'R'
         BE    STACK
         CLI   0(2),C'F'
         BE    FAILURE
         CLI   0(2),C'L'
         BE    LOOP
         CLI   0(2),C'W'
         BE    WILD
         CLI   0(2),C'Z'
         BE    ZERO
         CLI   0(2),C'M'
         BE    MISSING
         RETURN (14,12),RC=0
ABEND    ABEND 100
CHECK    SR    3,3
         DR    4,3                 DIVIDE BY ZERO
DATA     AP    REC1(2),REC2(2)     NO PACKED DECIMAL
STACK    PR                        NO LINKAGE STACK ENTRY
FAILURE  SVC   200                 NOT SERVED
LOOP     WTO   'WRITING'
MORE     PUT   OUTDCB,REC2
         B     MORE
WILD     LA    15,X'5C'
         BR    15                  NO PROGRAM THERE
ZERO     SR    15,15
         BR    15                  NO PROGRAM THERE
MISSING  OPEN  (MISSDCB,(OUTPUT))  NOT TESTED
         PUT   MISSDCB,REC1
         RETURN (14,12),RC=0
FAIL     RETURN (14,12),RC=8
REC1     DC    CL80'NEW FIRST'
REC2     DC    CL80'NEW SECOND'
DONEDCB  DCB   DDNAME=DONE,DSORG=PS,MACRF=(PM)
OUTDCB   DCB   DDNAME=OUT,DSORG=PS,MACRF=(PM)
MISSDCB  DCB   DDNAME=MISS,DSORG=PS,MACRF=(PM)
         END
