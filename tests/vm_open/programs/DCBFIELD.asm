*---------------------------------------------------------------------*
* DCBFIELD: PUTs BEFORE to DD REPORT, then takes the DCB of DD DATA   *
* the first character of parameter 1 names and the OPEN option its   *
* second character names, stores the hexadecimal value after the     *
* third character (up to a '.') into the field that character names, *
* opens DATA and makes the requests the characters after the '.'      *
* name, up to a second '.': G a GET into AREA, R a READ of 80 bytes   *
* into AREA (each then PUT to REPORT); P a PUT, W a WRITE of NEWREC;  *
* C closes DATA through a list whose entry lacks its end mark X'80'   *
* (the zeros after it follow) and ends the requests; X closes DATA    *
* and goes on (the requests after it go through the closed DCB); Y    *
* opens DATA again with the same list.                                *
*   DCB: G (GM)  P (PM)  R (R)  W (W)  B (RP,WP)                      *
*   option: I INPUT  O OUTPUT  E EXTEND  N INOUT  T OUTIN  U UPDAT    *
*   field: - none  R RECFM  D DSORG  M MACRF  L LRECL  B BLKSIZE      *
*          K KEYLEN  O the OPEN list entry's option byte (X'80' the   *
*          last entry; a list without it goes on into the zeros after *
*          it)  Z as O, the entry after it naming a block whose       *
*          DDNAME field holds X'00'                                   *
* RC: 0 done; 8 an OPEN failed; 12 a character names nothing.         *
*---------------------------------------------------------------------*
DCBFIELD CSECT
         SAVE  (14,12)
         LR    12,15
         USING DCBFIELD,12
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
         LA    4,FIELDS
NEXTFLD  CLI   0(4),X'FF'
         BE    UNKNOWN
         CLC   0(1,4),2(2)
         BE    GOTFLD
         LA    4,4(,4)
         B     NEXTFLD
GOTFLD   LA    2,3(,2)             THE FIRST HEXADECIMAL DIGIT
         SR    5,5                 THE VALUE
NEXTHEX  CLI   0(2),C'.'
         BE    GOTVAL
         SLL   5,4
         SR    6,6
         IC    6,0(,2)
         CLI   0(2),C'0'
         BL    LETTER
         CLI   0(2),C'9'
         BNH   DIGIT
LETTER   LA    6,9(,6)             A TO F: LOW DIGIT 1 TO 6
DIGIT    N     6,NIBBLE
         OR    5,6
         LA    2,1(,2)
         B     NEXTHEX
GOTVAL   LA    2,1(,2)             THE FIRST REQUEST
         CLI   1(4),0              NO FIELD
         BE    OPENIT
         LA    7,OLIST
         CLI   1(4),X'FE'          THE OPTION BYTE, A BLOCK AFTER IT
         BNE   NOTZ
         LA    8,NULDCB
         ST    8,OLIST+4
         B     BYTE
NOTZ     CLI   1(4),X'FF'          THE LIST ENTRY'S OPTION BYTE
         BE    BYTE
         LH    7,2(,4)             THE FIELD'S OFFSET IN THE DCB
         AR    7,3
         CLI   1(4),1
         BNE   HALF
BYTE     STC   5,0(,7)
         B     OPENIT
HALF     STH   5,0(,7)
OPENIT   OPEN  ((3)),MF=(E,OLIST)
         LTR   15,15
         BNZ   FAIL
NEXTREQ  CLI   0(2),C'.'
         BE    DONE
         CLI   0(2),C'G'
         BE    DOGET
         CLI   0(2),C'R'
         BE    DOREAD
         CLI   0(2),C'P'
         BE    DOPUT
         CLI   0(2),C'W'
         BE    DOWRITE
         CLI   0(2),C'C'
         BE    DOCLOSE
         CLI   0(2),C'X'
         BE    DOCLOSEX
         CLI   0(2),C'Y'
         BE    DOREOPEN
         B     UNKNOWN
DOGET    GET   (3),AREA
         PUT   REPORT,AREA
         B     NEXTCHAR
DOREAD   READ  RDECB,SF,(3),AREA,80
         CHECK RDECB
         PUT   REPORT,AREA
         B     NEXTCHAR
DOPUT    PUT   (3),NEWREC
         B     NEXTCHAR
DOWRITE  WRITE WDECB,SF,(3),NEWREC,80
         CHECK WDECB
         B     NEXTCHAR
DOCLOSEX CLOSE ((3))
         B     NEXTCHAR
DOREOPEN OPEN  ((3)),MF=(E,OLIST)
         LTR   15,15
         BNZ   FAIL
NEXTCHAR LA    2,1(,2)
         B     NEXTREQ
DOCLOSE  CLOSE ((3)),MF=(E,CLIST)
         B     ENDREP
DONE     CLOSE ((3))
ENDREP   CLOSE (REPORT)
         RETURN (14,12),RC=0
FAIL     RETURN (14,12),RC=8
UNKNOWN  RETURN (14,12),RC=12
NIBBLE   DC    F'15'
OLIST    DC    X'80',AL3(0)
         DC    XL8'00'             A LIST WITHOUT ITS END GOES ON
CLIST    DC    X'00',AL3(0)        NO END MARK
         DC    XL8'00'
         DS    0F
DCBS     DC    C'G',XL3'00',A(GDCB)
         DC    C'P',XL3'00',A(PDCB)
         DC    C'R',XL3'00',A(RDCB)
         DC    C'W',XL3'00',A(WDCB)
         DC    C'B',XL3'00',A(BOTHDCB)
         DC    X'FF'
OPTIONS  DC    C'I',X'80',C'O',X'8F',C'E',X'8E'
         DC    C'N',X'83',C'T',X'87',C'U',X'84'
         DC    X'FF'
* EACH FIELD: ITS LETTER, ITS LENGTH (X'FF' THE LIST'S OPTION BYTE)
* AND ITS OFFSET IN THE DCB.
FIELDS   DC    C'-',AL1(0),AL2(0)
         DC    C'R',AL1(1),AL2(36)
         DC    C'D',AL1(2),AL2(26)
         DC    C'M',AL1(2),AL2(50)
         DC    C'L',AL1(2),AL2(82)
         DC    C'B',AL1(2),AL2(62)
         DC    C'K',AL1(1),AL2(16)
         DC    C'O',X'FF',AL2(0)
         DC    C'Z',X'FE',AL2(0)
         DC    X'FF'
BEFORE   DC    CL80'REPORT BEFORE'
NEWREC   DC    CL80'NEW RECORD'
AREA     DC    CL80' '
NULDCB   DC    XL88'00'            NO DD NAME
REPORT   DCB   DDNAME=REPORT,DSORG=PS,MACRF=(PM)
GDCB     DCB   DDNAME=DATA,DSORG=PS,MACRF=(GM)
PDCB     DCB   DDNAME=DATA,DSORG=PS,MACRF=(PM)
RDCB     DCB   DDNAME=DATA,DSORG=PS,MACRF=(R)
WDCB     DCB   DDNAME=DATA,DSORG=PS,MACRF=(W)
BOTHDCB  DCB   DDNAME=DATA,DSORG=PS,MACRF=(RP,WP)
         END
