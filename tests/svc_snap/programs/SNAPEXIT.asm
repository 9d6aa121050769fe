*---------------------------------------------------------------------*
* SNAPEXIT: SNAPs to SNAPOUT from its open exit, before the data set *
* is open, then opens and closes it. RC: 0 the SNAP answered 4 in    *
* registers 1 and 15, 4 it did not, 8 OPEN failed.                   *
*---------------------------------------------------------------------*
SNAPEXIT CSECT
         SAVE  (14,12)
         LR    12,15
         USING SNAPEXIT,12
         OPEN  (OUTDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         CLOSE (OUTDCB)
         CLC   ANSWER(8),=2F'4'
         BNE   OTHER
         RETURN (14,12),RC=0
OTHER    RETURN (14,12),RC=4
FAIL     RETURN (14,12),RC=8
OPENEXIT ST    14,EXITRET
         SNAP  DCB=OUTDCB,STORAGE=(ANSWER,ANSWER+7),STRHDR=(HDR)
         ST    15,ANSWER
         ST    1,ANSWER+4
         L     14,EXITRET
         BR    14
EXITRET  DC    F'0'
ANSWER   DC    2F'0'
HDR      DC    AL1(4),C'NONE'
EXLIST   DC    X'85',AL3(OPENEXIT)
OUTDCB   DCB   DDNAME=SNAPOUT,DSORG=PS,MACRF=(W),EXLST=EXLIST
         LTORG
         END
