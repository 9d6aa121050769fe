*---------------------------------------------------------------------*
* PROGMGT: program management requests. Parameter 1: a letter, then   *
* for I, B and D an 8-byte program name.                              *
*  C  LINK to CALLEE: its RC (5)                                      *
*  N  LINK to the native program PROGNAT: its RC                      *
*  E  LINK to a missing program with ERRET: RC 3 when ERRET is taken  *
*  F  LINK to a missing program without ERRET: register 1 as RC (4)   *
*  K  LINK to CALLEE with the no-load bit, ERRET: RC 3 when taken     *
*  J  LINK to CALLEE with the no-load bit, no ERRET: register 1 as RC *
*  V  LINK to CALLEE with PARAM=(CALLNAME),VL=1: RC 0 when register 1 *
*     at CALLEE's entry (its RETURN restores it) addressed the list   *
*     of CALLNAME's address with the high bit set                     *
*  L  LOAD CALLEE, call it, DELETE it twice: RC 0 when the call gave  *
*     5, the size was above 0 and the DELETEs gave 0 then 4           *
*  M  LOAD CALLEE with the negated name address: RC 0 as for L        *
*  A  LOAD CALLEE, then its entries CALLEB and CALLEA, call each:     *
*     RC 0 when they gave 7 and 6                                     *
*  O  LOAD of the native program PROGNAT: register 1 (its size) as RC
*  I  LOAD of the name: register 15 as RC                             *
*  D  DELETE of the name without a LOAD: register 15 as RC            *
*  B  BLDL program search for the name: register 15 as RC             *
*  S  SPIE for code 7, then a data exception: RC 7 from the exit      *
*  Z  SPIE for code 0, then a data exception
*  P  SPIE for code 1, then a data exception                          *
* Any RC of 90 or above reports a step that went wrong.               *
*---------------------------------------------------------------------*
PROGMGT  CSECT
         SAVE  (14,12)
         LR    12,15
         USING PROGMGT,12
         ST    13,SAVE+4
         LA    13,SAVE
         L     2,0(,1)             PARAMETER 1
         LA    2,0(,2)
         MVC   NAME,1(2)
         LA    3,CASES
NEXT     CLI   0(3),0
         BE    DONE99
         CLC   0(1,3),0(2)
         BE    FOUND
         LA    3,8(,3)
         B     NEXT
FOUND    L     3,4(,3)
         BR    3
CASES    DC    C'C',AL3(0),A(LINKC)
         DC    C'N',AL3(0),A(LINKN)
         DC    C'E',AL3(0),A(LINKE)
         DC    C'F',AL3(0),A(LINKF)
         DC    C'K',AL3(0),A(LINKK)
         DC    C'J',AL3(0),A(LINKJ)
         DC    C'V',AL3(0),A(LINKV)
         DC    C'L',AL3(0),A(LOADL)
         DC    C'M',AL3(0),A(LOADM)
         DC    C'A',AL3(0),A(LOADA)
         DC    C'O',AL3(0),A(LOADO)
         DC    C'I',AL3(0),A(LOADI)
         DC    C'D',AL3(0),A(DELD)
         DC    C'B',AL3(0),A(BLDLB)
         DC    C'S',AL3(0),A(SPIES)
         DC    C'Z',AL3(0),A(SPIEZ)
         DC    C'P',AL3(0),A(SPIEP)
         DC    F'0'
LINKC    LINK  EP=CALLEE
         B     EXIT
LINKN    LINK  EP=PROGNAT
         B     EXIT
LINKE    LINK  EP=NOSUCH,ERRET=TAKEN
         LA    15,90
         B     EXIT
TAKEN    LA    15,3
         B     EXIT
LINKF    LINK  EP=NOSUCH
         LR    15,1
         B     EXIT
LINKK    LINK  EPLOC=CALLNAME+X'10000000',ERRET=TAKEN
         LA    15,90
         B     EXIT
LINKV    LINK  EP=CALLEE,PARAM=(CALLNAME),VL=1
         L     2,0(,1)
         C     2,=A(X'80000000'+CALLNAME)
         BNE   DONE99
         SR    15,15
         B     EXIT
LINKJ    LINK  EPLOC=CALLNAME+X'10000000'
         LR    15,1
         B     EXIT
LOADM    LA    0,CALLNAME
         LCR   0,0
         SVC   8
         B     LOADED
LOADL    LOAD  EP=CALLEE
LOADED   LTR   15,15
         BNZ   DONE90
         LTR   1,1
         BZ    DONE91
         LR    15,0
         BALR  14,15
         C     15,=F'5'
         BNE   DONE92
         DELETE EP=CALLEE
         LTR   15,15
         BNZ   DONE93
         DELETE EP=CALLEE
         C     15,=F'4'
         BNE   DONE94
         SR    15,15
         B     EXIT
LOADA    LOAD  EP=CALLEE
         LTR   15,15
         BNZ   DONE90
         LOAD  EP=CALLEB
         LTR   15,15
         BNZ   DONE91
         LR    15,0
         BALR  14,15
         C     15,=F'7'
         BNE   DONE92
         LOAD  EP=CALLEA
         LTR   15,15
         BNZ   DONE93
         LR    15,0
         BALR  14,15
         C     15,=F'6'
         BNE   DONE94
         SR    15,15
         B     EXIT
LOADO    LOAD  EP=PROGNAT
         LTR   15,15
         BNZ   DONE90
         LR    15,1
         B     EXIT
LOADI    LOAD  EPLOC=NAME
         B     EXIT
DELD     DELETE EPLOC=NAME
         B     EXIT
BLDLB    MVC   BLDLLIST+4(8),NAME
         SR    1,1
         LA    0,BLDLLIST
         SVC   18
         B     EXIT
SPIES    SPIE  SPIEEXIT,(7)
         B     BADDATA
SPIEP    SPIE  SPIEEXIT,(1)
         B     BADDATA
SPIEZ    SPIE  SPIEEXIT,(0)
BADDATA  AP    PACKED,BADPACK
         LA    15,95
         B     EXIT
SPIEEXIT LA    15,7
         B     EXIT
DONE90   LA    15,90
         B     EXIT
DONE91   LA    15,91
         B     EXIT
DONE92   LA    15,92
         B     EXIT
DONE93   LA    15,93
         B     EXIT
DONE94   LA    15,94
         B     EXIT
DONE99   LA    15,99
EXIT     L     13,SAVE+4
         RETURN (14,12),RC=(15)
SAVE     DC    18F'0'
NAME     DC    CL8' '
CALLNAME DC    CL8'CALLEE'
BLDLLIST DC    H'1',H'12',CL8' ',XL4'00'
PACKED   DC    PL2'1'
BADPACK  DC    X'FFFF'
         LTORG
         END
