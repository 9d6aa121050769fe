*---------------------------------------------------------------------*
* KSREAD: reads the key-sequenced cluster of DD KSDS (keys 010 to     *
* 050, 20-byte records) every way and writes each record read, or    *
* what happened, as a line of SYSUT2:                                 *
*   direct GET 030; direct GET 035 (not found: SYNAD);                *
*   generic POINT 02 and GET; KGE POINT 025 and two GETs;             *
*   direct GET 010, then GET (goes on after 040); GET at the end      *
*   (EODAD); POINT 050 backward and two backward GETs;                *
*   skip-sequential GETs 015 and 041.                                 *
* RC: 0 done, 16 an OPEN failed.                                      *
*---------------------------------------------------------------------*
KSREAD   CSECT
         SAVE  (14,12)
         LR    12,15
         USING KSREAD,12
         OPEN  (OUTDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         OPEN  (KSACB)
         LTR   15,15
         BNZ   FAIL
         MVC   KEY,=C'030'
         GET   RPL=DIRRPL
         BAL   11,SHOW
         MVC   KEY,=C'035'
         GET   RPL=DIRRPL
         MVC   KEY,=C'02 '
         POINT RPL=GENRPL
         GET   RPL=SEQRPL
         BAL   11,SHOW
         MVC   KEY,=C'025'
         POINT RPL=KGERPL
         GET   RPL=SEQRPL
         BAL   11,SHOW
         GET   RPL=SEQRPL
         BAL   11,SHOW
         MVC   KEY,=C'010'
         GET   RPL=DIRRPL
         BAL   11,SHOW
         GET   RPL=SEQRPL
         BAL   11,SHOW
         GET   RPL=SEQRPL
         MVC   KEY,=C'050'
         POINT RPL=BWDRPL
         GET   RPL=BWDRPL
         BAL   11,SHOW
         GET   RPL=BWDRPL
         BAL   11,SHOW
         MVC   KEY,=C'015'
         GET   RPL=SKPRPL
         BAL   11,SHOW
         MVC   KEY,=C'041'
         GET   RPL=SKPRPL
         BAL   11,SHOW
         CLOSE (KSACB)
         CLOSE (OUTDCB)
         RETURN (14,12),RC=0
FAIL     RETURN (14,12),RC=16
* The record area as a line; the area is blanked for the next GET.
SHOW     MVI   LINE,C' '
         MVC   LINE+1(79),LINE
         MVC   LINE(20),REC
         PUT   OUTDCB,LINE
         MVI   REC,C' '
         MVC   REC+1(19),REC
         BR    11
* Exits: a line naming the exit, with RC8 when register 15 is 8.
EODEXIT  MVC   NOTE(11),=C'END OF DATA'
         B     EXITLINE
ERREXIT  MVC   NOTE(11),=C'NOT FOUND  '
EXITLINE ST    14,EXITRET
         MVC   NOTE+12(3),=C'RC?'
         C     15,=F'8'
         BNE   EXITPUT
         MVC   NOTE+12(3),=C'RC8'
EXITPUT  MVI   LINE,C' '
         MVC   LINE+1(79),LINE
         MVC   LINE(15),NOTE
         PUT   OUTDCB,LINE
         L     14,EXITRET
         BR    14
EXITRET  DC    F'0'
NOTE     DC    CL15' '
KEY      DC    CL3' '
LINE     DS    CL80
REC      DC    CL20' '
OUTDCB   DCB   DDNAME=SYSUT2,DSORG=PS,MACRF=(PM)
KSACB    ACB   DDNAME=KSDS,MACRF=(KEY,SEQ,DIR,SKP,IN),EXLST=EXITS
DIRRPL   RPL   ACB=KSACB,AREA=REC,AREALEN=20,ARG=KEY,OPTCD=(KEY,DIR)
GENRPL   RPL   ACB=KSACB,AREA=REC,AREALEN=20,ARG=KEY,KEYLEN=2,         X
               OPTCD=(KEY,SEQ,GEN)
KGERPL   RPL   ACB=KSACB,AREA=REC,AREALEN=20,ARG=KEY,                  X
               OPTCD=(KEY,SEQ,KGE)
SEQRPL   RPL   ACB=KSACB,AREA=REC,AREALEN=20,OPTCD=(KEY,SEQ)
BWDRPL   RPL   ACB=KSACB,AREA=REC,AREALEN=20,ARG=KEY,                  X
               OPTCD=(KEY,SEQ,BWD)
SKPRPL   RPL   ACB=KSACB,AREA=REC,AREALEN=20,ARG=KEY,OPTCD=(KEY,SKP)
EXITS    EXLST EODAD=EODEXIT,SYNAD=ERREXIT
         END
