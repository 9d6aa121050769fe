*---------------------------------------------------------------------*
* EXTEND: opens DD OUT to EXTEND it and PUTs records of 80 bytes.     *
* Parameter 1, one byte: E PUTs 3 records and CLOSEs; S PUTs 5000,    *
* says SPINNING and loops for ever; P PUTs 5000, then says PROGRESS   *
* again and again. RC 8: the OPEN failed.                             *
*---------------------------------------------------------------------*
EXTEND   CSECT
         SAVE  (14,12)
         LR    12,15
         USING EXTEND,12
         L     2,0(1)              PARAMETER 1
         OPEN  (OUTDCB,(EXTEND))
         LTR   15,15
         BNZ   FAIL
         LA    11,3
         CLI   0(2),C'E'
         BE    PUTS
         L     11,MANY
PUTS     PUT   OUTDCB,REC
         BCT   11,PUTS
         CLI   0(2),C'S'
         BE    SPIN
         CLI   0(2),C'P'
         BE    PROGRESS
         CLOSE (OUTDCB)
         RETURN (14,12),RC=0
SPIN     WTO   'SPINNING'
LOOP     B     LOOP
PROGRESS WTO   'PROGRESS'
         B     PROGRESS
FAIL     RETURN (14,12),RC=8
MANY     DC    F'5000'
REC      DC    CL80'EXTENDED RECORD'
OUTDCB   DCB   DDNAME=OUT,DSORG=PS,MACRF=(PM)
         END
