*---------------------------------------------------------------------*
* EXITS: the open exit of the exit list runs before the data set is   *
* opened (it sets the output LRECL to 10), then one record is PUT.    *
* RC: 0 done, 4 the exit did not run, 8 OPEN failed.                  *
*---------------------------------------------------------------------*
EXITS    CSECT
         SAVE  (14,12)
         LR    12,15
         USING EXITS,12
         OPEN  (OUTDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         PUT   OUTDCB,REC
         CLOSE (OUTDCB)
         CLI   EXITRAN,C'Y'
         BNE   NOEXIT
         RETURN (14,12),RC=0
NOEXIT   RETURN (14,12),RC=4
FAIL     RETURN (14,12),RC=8
OPENEXIT MVI   EXITRAN,C'Y'
         MVC   OUTDCB+82(2),=H'10'
         BR    14
EXITRAN  DC    C'N'
REC      DC    CL10'OPEN EXIT'
EXLIST   DC    X'85',AL3(OPENEXIT)
OUTDCB   DCB   DDNAME=SYSUT2,DSORG=PS,MACRF=(PM),RECFM=F,EXLST=EXLIST
         END
