*---------------------------------------------------------------------*
* BSAMOPT: PUTs BEFORE to DD REPORT, then opens DD DATA through the   *
* DCB the first character of parameter 1 names, with the OPEN option *
* its second character names, and makes the requests the characters  *
* after them name, up to a '.': R a READ of one record into AREA,     *
* then a PUT of AREA to REPORT; W a WRITE of NEWREC. Each is CHECKed. *
* G a GET into AREA through the DCB; X a READ whose DECB's request    *
* type byte is X'00'. A READ of (RP,WP) at the end of data PUTs       *
* END OF DATA to REPORT (its EODAD) and goes on with the next request.*
* The DCBs give no record format, length or block size: OPEN takes    *
* them from the data set.                                             *
*   DCB: R (R)  W (W)  B (RP,WP)                                      *
*   option: I INPUT  O OUTPUT  E EXTEND  N INOUT  T OUTIN  U UPDAT    *
* RC: 0 done; 8 an OPEN failed; 12 a character names nothing.         *
*---------------------------------------------------------------------*
BSAMOPT  CSECT
         SAVE  (14,12)
         LR    12,15
         USING BSAMOPT,12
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
         LA    2,2(,2)             THE FIRST REQUEST
NEXTREQ  CLI   0(2),C'.'
         BE    DONE
         CLI   0(2),C'R'
         BE    DOREAD
         CLI   0(2),C'W'
         BE    DOWRITE
         CLI   0(2),C'G'
         BE    DOGET
         CLI   0(2),C'X'
         BE    DOBAD
         B     UNKNOWN
DOREAD   READ  RDECB,SF,(3),AREA,80
         CHECK RDECB
         PUT   REPORT,AREA
         B     NEXTCHAR
DOWRITE  WRITE WDECB,SF,(3),NEWREC,80
         CHECK WDECB
         B     NEXTCHAR
DOGET    GET   (3),AREA
         B     NEXTCHAR
DOBAD    MVI   XDECB+5,X'00'
         READ  XDECB,SF,(3),AREA,80
         B     NEXTCHAR
ENDDATA  PUT   REPORT,EODLINE
NEXTCHAR LA    2,1(,2)
         B     NEXTREQ
DONE     CLOSE ((3))
         CLOSE (REPORT)
         RETURN (14,12),RC=0
FAIL     RETURN (14,12),RC=8
UNKNOWN  RETURN (14,12),RC=12
OLIST    DC    X'80',AL3(0)
         DS    0F
DCBS     DC    C'R',XL3'00',A(RDCB)
         DC    C'W',XL3'00',A(WDCB)
         DC    C'B',XL3'00',A(BOTHDCB)
         DC    X'FF'
OPTIONS  DC    C'I',X'80',C'O',X'8F',C'E',X'8E'
         DC    C'N',X'83',C'T',X'87',C'U',X'84'
         DC    X'FF'
BEFORE   DC    CL80'REPORT BEFORE'
EODLINE  DC    CL80'END OF DATA'
NEWREC   DC    CL80'NEW RECORD'
AREA     DC    CL80' '
REPORT   DCB   DDNAME=REPORT,DSORG=PS,MACRF=(PM)
RDCB     DCB   DDNAME=DATA,DSORG=PS,MACRF=(R)
WDCB     DCB   DDNAME=DATA,DSORG=PS,MACRF=(W)
BOTHDCB  DCB   DDNAME=DATA,DSORG=PS,MACRF=(RP,WP),EODAD=ENDDATA
         END
