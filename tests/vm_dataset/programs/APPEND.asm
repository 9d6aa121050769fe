*---------------------------------------------------------------------*
* APPEND: opens DD OUT for output and PUTs records of 80 bytes to it. *
* Parameter 1, one byte: E PUTs 3 records and CLOSEs; A PUTs 3 and    *
* ends with ABEND 100 before any CLOSE; S PUTs 5000, says SPINNING    *
* and loops for ever. RC 8: the OPEN failed.                          *
*---------------------------------------------------------------------*
APPEND   CSECT
         SAVE  (14,12)
         LR    12,15
         USING APPEND,12
         L     2,0(1)              PARAMETER 1
         OPEN  (OUTDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         LA    11,3
         CLI   0(2),C'S'
         BNE   PUTS
         L     11,MANY
PUTS     PUT   OUTDCB,REC
         BCT   11,PUTS
         CLI   0(2),C'A'
         BE    STOP
         CLI   0(2),C'S'
         BE    SPIN
         CLOSE (OUTDCB)
         RETURN (14,12),RC=0
STOP     ABEND 100
SPIN     WTO   'SPINNING'
LOOP     B     LOOP
FAIL     RETURN (14,12),RC=8
MANY     DC    F'5000'
REC      DC    CL80'APPENDED RECORD'
OUTDCB   DCB   DDNAME=OUT,DSORG=PS,MACRF=(PM)
         END
