*---------------------------------------------------------------------*
* WILD: addresses outside storage. Parameter 1, one byte: O gives an  *
* OPEN list in the register-0 form naming a DCB at X'7FFFF000'; D a   *
* WRITE whose DECB names a DCB at X'7FFFF000'. Both must end the run  *
* with the protection message; RC 4 means the run went on.            *
*---------------------------------------------------------------------*
WILD     CSECT
         SAVE  (14,12)
         LR    12,15
         USING WILD,12
         L     2,0(,1)
         CLI   0(2),C'D'
         BE    DECB
         LA    0,LIST
         SR    1,1
         SVC   19
         RETURN (14,12),RC=4
DECB     OPEN  (OUTDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         LA    1,WDECB
         SR    15,15
         ICM   15,7,OUTDCB+49
         BALR  14,15
         RETURN (14,12),RC=4
FAIL     RETURN (14,12),RC=8
LIST     DC    X'8F000000',X'7FFFF000'
WDECB    DC    F'0',X'00',X'20',H'80',X'7FFFF000',A(REC),A(0),A(0)
REC      DC    CL80'WILD'
OUTDCB   DCB   DDNAME=SYSUT2,DSORG=PS,MACRF=(W)
         END
