*---------------------------------------------------------------------*
* SNAPLINE: puts the bytes X'00' to X'3F' at address X'1000' and     *
* SNAPs, under two headers, the ranges X'1005'-X'1007',              *
* X'1000'-X'103F' and X'1021'-X'1021' to SNAPOUT, whose record       *
* format and length come from the DD. The bytes at X'1000' are put  *
* back after the dump. RC: 0 done, 4 SNAP did not answer 0, 8 OPEN   *
* failed.                                                            *
*---------------------------------------------------------------------*
SNAPLINE CSECT
         SAVE  (14,12)
         LR    12,15
         USING SNAPLINE,12
         OPEN  (OUTDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         L     2,=A(X'1000')
         MVC   SAVED,0(2)
         MVC   0(64,2),PATTERN
         SNAP  DCB=OUTDCB,STRHDR=(HDR1,HDR2),                          X
               STORAGE=(A1005,A1007,A1000,A103F,A1021,A1021)
         LR    3,15
         MVC   0(64,2),SAVED
         CLOSE (OUTDCB)
         LTR   3,3
         BNZ   NOSNAP
         RETURN (14,12),RC=0
NOSNAP   RETURN (14,12),RC=4
FAIL     RETURN (14,12),RC=8
HDR1     DC    AL1(L'HDR1T)
HDR1T    DC    C'FIRST HEADER'
HDR2     DC    AL1(HDR2END-HDR2-1)
         DC    C'SECOND HEADER, LONGER THAN A SHORT '
         DC    C'RECORD HOLDS, ENDS IN Z'
HDR2END  EQU   *
A1000    EQU   X'1000'
A1005    EQU   X'1005'
A1007    EQU   X'1007'
A1021    EQU   X'1021'
A103F    EQU   X'103F'
PATTERN  DC    X'000102030405060708090A0B0C0D0E0F'
         DC    X'101112131415161718191A1B1C1D1E1F'
         DC    X'202122232425262728292A2B2C2D2E2F'
         DC    X'303132333435363738393A3B3C3D3E3F'
SAVED    DS    XL64
OUTDCB   DCB   DDNAME=SNAPOUT,DSORG=PS,MACRF=(W)
         LTORG
         END
