SYSRUN   CSECT
         USING SYSRUN,R12
         YREGS
         LR    R12,R15
         LR    R7,R14
         AMODESW SET,AMODE=31,ENV=ESA
         LA    R2,0
         BSM   R2,0
         LTR   R2,R2
         BNM   FAIL
         SLR   R4,R4
         AMODESW SET,AMODE=(R4),WR=(R5),SAVE=(R6),ENV=ESA
         LTR   R6,R6
         BNM   FAIL
         LA    R2,0
         BSM   R2,0
         LTR   R2,R2
         BM    FAIL
         TIMEUSED STORADR=TIMEAREA,LINKAGE=SYSTEM,CPU=TOD
         SLR   R15,R15
         BR    R7
FAIL     LA    R15,8
         BR    R7
TIMEAREA DS    D
         END
