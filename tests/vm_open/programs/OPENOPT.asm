*---------------------------------------------------------------------*
* OPENOPT: PUTs BEFORE to DD REPORT, then opens DD DATA through the   *
* DCB the first character of parameter 1 names, with the OPEN option *
* its second character names, and makes one PUT of NEWREC through    *
* it; NEWREC then goes to REPORT (it holds the record read when the   *
* PUT reached the GET routine).                                       *
*   DCB: G (GM)  P (PM)  B (GM,PM)  L (GL,PL)  R (R,W)  X (GL,PM)     *
*        Y (GM,PL)                                                    *
*   option: I INPUT  O OUTPUT  E EXTEND  N INOUT  T OUTIN  U UPDAT    *
* RC: 0 done; 8 an OPEN failed; 12 a character names nothing.         *
*---------------------------------------------------------------------*
OPENOPT  CSECT
         SAVE  (14,12)
         LR    12,15
         USING OPENOPT,12
         L     2,0(,1)             PARAMETER 1
         OPEN  (REPORT,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         PUT   REPORT,BEFORE
         LA    4,DCBS
NEXTDCB  CLI   0(4),X'FF'
         BE    UNKNOWN
         CLC   0(1,4),0(2)
         BE    GOTDCB
         LA    4,8(,4)
         B     NEXTDCB
GOTDCB   L     3,4(,4)             THE DCB OF DD DATA
         LA    4,OPTIONS
NEXTOPT  CLI   0(4),X'FF'
         BE    UNKNOWN
         CLC   0(1,4),1(2)
         BE    GOTOPT
         LA    4,2(,4)
         B     NEXTOPT
GOTOPT   MVC   OLIST(1),1(4)       THE OPTION BYTE, LAST ENTRY
         OPEN  ((3)),MF=(E,OLIST)
         LTR   15,15
         BNZ   FAIL
         PUT   (3),NEWREC
         PUT   REPORT,NEWREC
         CLOSE ((3))
         CLOSE (REPORT)
         RETURN (14,12),RC=0
FAIL     RETURN (14,12),RC=8
UNKNOWN  RETURN (14,12),RC=12
OLIST    DC    X'80',AL3(0)
         DS    0F
DCBS     DC    C'G',XL3'00',A(GMDCB)
         DC    C'P',XL3'00',A(PMDCB)
         DC    C'B',XL3'00',A(BOTHDCB)
         DC    C'L',XL3'00',A(GLPLDCB)
         DC    C'R',XL3'00',A(RWDCB)
         DC    C'X',XL3'00',A(GLPMDCB)
         DC    C'Y',XL3'00',A(GMPLDCB)
         DC    X'FF'
OPTIONS  DC    C'I',X'80',C'O',X'8F',C'E',X'8E'
         DC    C'N',X'83',C'T',X'87',C'U',X'84'
         DC    X'FF'
BEFORE   DC    CL80'REPORT BEFORE'
NEWREC   DC    CL80'NEW RECORD'
REPORT   DCB   DDNAME=REPORT,DSORG=PS,MACRF=(PM)
GMDCB    DCB   DDNAME=DATA,DSORG=PS,MACRF=(GM)
PMDCB    DCB   DDNAME=DATA,DSORG=PS,MACRF=(PM)
BOTHDCB  DCB   DDNAME=DATA,DSORG=PS,MACRF=(GM,PM)
GLPLDCB  DCB   DDNAME=DATA,DSORG=PS,MACRF=(GL,PL)
RWDCB    DCB   DDNAME=DATA,DSORG=PS,MACRF=(R,W)
GLPMDCB  DCB   DDNAME=DATA,DSORG=PS,MACRF=(GL,PM)
GMPLDCB  DCB   DDNAME=DATA,DSORG=PS,MACRF=(GM,PL)
         END
