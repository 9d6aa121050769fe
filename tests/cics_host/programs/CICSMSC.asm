* SEND TEXT, RECEIVE, FORMATTIME of a fixed ABSTIME, ASSIGN, then XCTL
* to CICSXCT with a COMMAREA of 40 bytes, which CICSXCT returns:
*   0  INPUT       the first 5 bytes of the line received
*   5  Y           the LENGTH received is 10
*   6  2024/02/29  YYYYMMDD with DATESEP
*  16  134530      TIME without TIMESEP
*  22  4           DAYOFWEEK (Thursday)
*  23  Y           DAYCOUNT is 45349
*  24  CICSMSC     ASSIGN PROGRAM (8 bytes)
*  32  TAVIX       ASSIGN APPLID (8 bytes)
CICSMSC  DFHEIENT
         EXEC CICS SEND TEXT FROM(HELLO) LENGTH(18)
         MVC   OUT,=CL40' '
         MVC   LEN,=H'10'
         EXEC CICS RECEIVE INTO(LINE) LENGTH(LEN)
         MVC   OUT(5),LINE
         CLC   LEN,=H'10'
         BNE   LENDONE
         MVI   OUT+5,C'Y'
LENDONE  DS    0H
         EXEC CICS FORMATTIME ABSTIME(STAMP) YYYYMMDD(OUT+6) DATESEP   X
               TIME(OUT+16) DAYOFWEEK(DOW) DAYCOUNT(DAYS)
         L     7,DOW
         LA    7,C'0'(,7)
         STC   7,OUT+22
         CLC   DAYS,=F'45349'
         BNE   DAYSDONE
         MVI   OUT+23,C'Y'
DAYSDONE DS    0H
         EXEC CICS ASSIGN PROGRAM(OUT+24) APPLID(OUT+32)
         EXEC CICS XCTL PROGRAM('CICSXCT') COMMAREA(OUT) LENGTH(40)
HELLO    DC    C'HELLO FROM CICSMSC'
STAMP    DC    PL8'3918203130123'
         DFHEISTG
OUT      DS    CL40
LINE     DS    CL10
LEN      DS    H
DOW      DS    F
DAYS     DS    F
         DFHEIEND
         END   CICSMSC
