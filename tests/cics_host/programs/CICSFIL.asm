* File control on the key-sequenced cluster of DD CICSKS (records 0001,
* 0002, 0005). Returns 31 bytes:
*   0  SECOND RECORD  READ INTO by key 0002
*  13  FIFTH          READ SET by key 0005
*  18  L              the LENGTH after that READ is 16
*  19  0002           the RIDFLD after two READNEXT SET without LENGTH
*  23  R              READ of key 0003 with RESP answered NOTFND
*  24  H              the same READ without RESP took the HANDLE label
*  25  V              READ INTO with LENGTH 5 answered LENGERR ...
*  26  Y              ... with LENGTH set to the record's 16 ...
*  27  01F            ... and 5 bytes given (bytes 3 to 6 shown)
CICSFIL  DFHEIENT
         MVC   OUT,=CL31' '
         MVC   KEY,=C'0002'
         MVC   LEN,=H'40'
         EXEC CICS READ FILE('CICSKS') INTO(REC) RIDFLD(KEY)           X
               LENGTH(LEN)
         MVC   OUT(13),REC+4
         MVC   KEY,=C'0005'
         EXEC CICS READ FILE('CICSKS') SET(6) RIDFLD(KEY) LENGTH(LEN)
         MVC   OUT+13(5),4(6)
         CLC   LEN,=H'16'
         BNE   LENDONE
         MVI   OUT+18,C'L'
LENDONE  DS    0H
         MVC   KEY,=C'0001'
         EXEC CICS STARTBR FILE('CICSKS') RIDFLD(KEY)
         EXEC CICS READNEXT FILE('CICSKS') SET(6) RIDFLD(KEY)
         EXEC CICS READNEXT FILE('CICSKS') SET(6) RIDFLD(KEY)
         MVC   OUT+19(4),KEY
         EXEC CICS ENDBR FILE('CICSKS')
         MVC   KEY,=C'0003'
         EXEC CICS READ FILE('CICSKS') INTO(REC) RIDFLD(KEY)           X
               LENGTH(LEN) RESP(RC)
         CLC   RC,=F'13'
         BNE   RESPDONE
         MVI   OUT+23,C'R'
RESPDONE DS    0H
         EXEC CICS HANDLE CONDITION NOTFND(NOREC)
         EXEC CICS READ FILE('CICSKS') INTO(REC) RIDFLD(KEY)           X
               LENGTH(LEN)
         MVI   OUT+24,C'X'
         B     SHORT
NOREC    MVI   OUT+24,C'H'
SHORT    DS    0H
         MVC   KEY,=C'0001'
         MVC   LEN,=H'5'
         MVC   REC(8),=CL8' '
         EXEC CICS READ FILE('CICSKS') INTO(REC) RIDFLD(KEY)           X
               LENGTH(LEN) RESP(RC)
         CLC   RC,=F'22'
         BNE   LENGDONE
         MVI   OUT+25,C'V'
LENGDONE CLC   LEN,=H'16'
         BNE   SHOWREC
         MVI   OUT+26,C'Y'
SHOWREC  MVC   OUT+27(4),REC+2
         EXEC CICS RETURN COMMAREA(OUT) LENGTH(31)
         DFHEISTG
OUT      DS    CL31
KEY      DS    CL4
LEN      DS    H
RC       DS    F
REC      DS    CL40
         DFHEIEND
         END   CICSFIL
