*---------------------------------------------------------------------*
* ENQAGAIN: puts STARTED on LOG, then ENQs TESTQ/COUNTER twice, its   *
* parameter's two characters (S or E) giving the control of each: the *
* second ENQ ends the step by ABEND S138; RC 0 would mean it returned.*
*---------------------------------------------------------------------*
ENQAGAIN CSECT
         SAVE  (14,12)
         LR    12,15
         USING ENQAGAIN,12
         L     2,0(,1)             PARAMETER: TWO CONTROLS
         OPEN  (LOGDCB,(OUTPUT))
         PUT   LOGDCB,STARTED
         CLI   0(2),C'S'
         BNE   FIRSTE
         ENQ   (QNAME,RNAME,S,7)
         B     SECOND
FIRSTE   ENQ   (QNAME,RNAME,E,7)
SECOND   CLI   1(2),C'S'
         BNE   SECONDE
         ENQ   (QNAME,RNAME,S,7)
         B     DONE
SECONDE  ENQ   (QNAME,RNAME,E,7)
DONE     CLOSE (LOGDCB)
         RETURN (14,12),RC=0
STARTED  DC    CL80'STARTED'
QNAME    DC    CL8'TESTQ'
RNAME    DC    C'COUNTER'
LOGDCB   DCB   DDNAME=LOG,DSORG=PS,MACRF=(PM)
         END
