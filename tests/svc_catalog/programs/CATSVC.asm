*---------------------------------------------------------------------*
* CATSVC: catalog, volume and member-directory requests. Parameter 1: *
* a letter, a 44-byte data-set name and a 6-byte volume serial.       *
*  U  CATALOG (uncatalog) of the name: register 15 as RC              *
*  L  LOCATE of the name: the 96-byte area to REPORT, register 15 RC  *
*  O  OBTAIN of the name on the volume: the area to REPORT, RC 0      *
*  N  OBTAIN with list byte X'C2', register 15 set to 77 before: the  *
*     area to REPORT, register 15 as RC                               *
*  S  SCRATCH of the name on the volume: register 15 as RC            *
*  T  STOW add, replace, delete and change on DD PDS, then BLDL: RC 0 *
*     when every answer was as expected, else the step's number (90+) *
*  I  STOW INIT on DD PDS: register 15 as RC                          *
*  X  STOW with register 0 = 0 and register 1 negative, DD PDS open   *
*     for output: register 15 as RC                                   *
*  R  STOW add on DD PDS open for input: register 15 as RC            *
*  Z  STOW add on a DCB that was never opened: register 15 as RC      *
*  Q  STOW add with register 1 = 0: register 15 as RC                 *
*  F  FIND on a DCB that was never opened, B BLDL on it: register 15  *
*     plus 10 times register 0 as RC                                  *
*  W  SCRATCH of the name with a volume count of 2                    *
* The area starts as 96 bytes X'EE'.                                  *
*---------------------------------------------------------------------*
CATSVC   CSECT
         SAVE  (14,12)
         LR    12,15
         USING CATSVC,12
         ST    13,SAVE+4
         LA    13,SAVE
         L     2,0(,1)             PARAMETER 1
         LA    2,0(,2)
         MVC   DSN,1(2)
         MVC   VOL,45(2)
         MVC   VOLLIST+6(6),VOL
         LA    3,CASES
NEXT     CLI   0(3),0
         BE    BAD
         CLC   0(1,3),0(2)
         BE    FOUND
         LA    3,8(,3)
         B     NEXT
FOUND    L     3,4(,3)
         BR    3
CASES    DC    C'U',AL3(0),A(CATU)
         DC    C'L',AL3(0),A(CATL)
         DC    C'O',AL3(0),A(OBTO)
         DC    C'N',AL3(0),A(OBTN)
         DC    C'S',AL3(0),A(SCRS)
         DC    C'T',AL3(0),A(STOWT)
         DC    C'I',AL3(0),A(STOWI)
         DC    C'X',AL3(0),A(STOWX)
         DC    C'R',AL3(0),A(STOWR)
         DC    C'Z',AL3(0),A(STOWZ)
         DC    C'Q',AL3(0),A(STOWQ)
         DC    C'F',AL3(0),A(FINDF)
         DC    C'B',AL3(0),A(BLDLB)
         DC    C'W',AL3(0),A(SCRW)
         DC    F'0'
CATU     CATALOG UNCAT
         B     EXIT
CATL     LOCATE LOC
         B     REPORT
OBTO     OBTAIN OBT
         SR    15,15
         B     REPORT
OBTN     LA    15,77
         OBTAIN OTHER
         B     REPORT
SCRS     SCRATCH SCR
         B     EXIT
SCRW     MVC   VOLLIST(2),=H'2'
         SCRATCH SCR
         LA    15,90
         B     EXIT
STOWZ    STOW  PDS,M1,A
         B     EXIT
STOWQ    LA    0,M1
         SR    1,1
         SVC   21
         B     EXIT
FINDF    FIND  PDS,M1,D
         B     PLUSR0
BLDLB    BLDL  PDS,BLIST
PLUSR0   MH    0,=H'10'
         AR    15,0
         B     EXIT
STOWR    OPEN  (PDSIN,(INPUT))
         LTR   15,15
         BNZ   BAD
         STOW  PDSIN,M1,A
         B     EXIT
STOWX    OPEN  (PDS,(OUTPUT))
         LTR   15,15
         BNZ   BAD
         SR    0,0
         LA    1,PDS
         LCR   1,1
         SVC   21
         B     EXIT
STOWI    OPEN  (PDS,(OUTPUT))
         LTR   15,15
         BNZ   BAD
         STOW  PDS,,I
         LR    4,15
         CLOSE (PDS)
         LR    15,4
         B     EXIT
STOWT    LA    4,91
         OPEN  (PDS,(OUTPUT))
         LTR   15,15
         BNZ   STEPBAD
         PUT   PDS,REC1
         LA    4,92
         STOW  PDS,M1,A
         LTR   15,15
         BNZ   STEPBAD
         PUT   PDS,REC2
         LA    4,93
         STOW  PDS,M2,A
         LTR   15,15
         BNZ   STEPBAD
         PUT   PDS,REC3
         LA    4,94
         STOW  PDS,M1,R
         LTR   15,15
         BNZ   STEPBAD
         LA    4,95
         STOW  PDS,M2,A            M2 EXISTS
         C     15,=F'8'
         BNE   STEPBAD
         LA    4,96
         STOW  PDS,M2,D
         LTR   15,15
         BNZ   STEPBAD
         LA    4,97
         STOW  PDS,M2,D            M2 IS GONE
         C     15,=F'8'
         BNE   STEPBAD
         LA    4,98
         STOW  PDS,M1TOM3,C
         LTR   15,15
         BNZ   STEPBAD
         LA    4,99
         STOW  PDS,M1TOM4,C        M1 IS GONE
         C     15,=F'8'
         BNE   STEPBAD
         LA    4,100
         BLDL  PDS,BLIST
         LTR   15,15
         BNZ   STEPBAD
         LA    4,101
         CLC   BLIST+12(3),=AL3(1)
         BNE   STEPBAD
         CLOSE (PDS)
         SR    15,15
         B     EXIT
STEPBAD  LR    15,4
         B     EXIT
REPORT   LR    4,15
         OPEN  (OUTDCB,(OUTPUT))
         PUT   OUTDCB,AREA
         CLOSE (OUTDCB)
         LR    15,4
         B     EXIT
BAD      LA    15,89
EXIT     L     13,SAVE+4
         RETURN (14,12),RC=(15)
SAVE     DC    18F'0'
DSN      DC    CL44' '
VOL      DC    CL6' '
UNCAT    CAMLST UNCAT,DSN
LOC      CAMLST NAME,DSN,,AREA
OBT      CAMLST SEARCH,DSN,VOL,AREA
OTHER    DC    X'C2',AL3(0),A(DSN),A(VOL),A(AREA)
SCR      CAMLST SCRATCH,DSN,,VOLLIST
VOLLIST  DC    H'1',XL4'00',CL6' '
AREA     DC    96X'EE'
M1       DC    CL8'M1'
M2       DC    CL8'M2'
M1TOM3   DC    CL8'M1',CL8'M3'
M1TOM4   DC    CL8'M1',CL8'M4'
BLIST    DC    H'1',H'12',CL8'M3',XL4'00'
REC1     DC    CL80'FIRST'
REC2     DC    CL80'SECOND'
REC3     DC    CL80'THIRD'
PDS      DCB   DDNAME=PDS,DSORG=PO,MACRF=(PM),RECFM=FB,LRECL=80
PDSIN    DCB   DDNAME=PDS,DSORG=PO,MACRF=(R),RECFM=FB,LRECL=80
OUTDCB   DCB   DDNAME=REPORT,DSORG=PS,MACRF=(PM),RECFM=F,LRECL=96
         LTORG
         END
