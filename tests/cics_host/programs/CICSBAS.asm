* ADDRESS EIB and COMMAREA, GETMAIN/FREEMAIN, LOAD/RELEASE. Returns
* a COMMAREA of 22 bytes: the first 4 bytes of the COMMAREA given,
* EIBTRNID, Y when EIBCALEN is 10 and ADDRESS EIB agrees with the
* EIB register, 'GOT!' through a GETMAIN area and the first 9 bytes
* of the program CICSDAT.
CICSBAS  DFHEIENT
         EXEC CICS ADDRESS COMMAREA(4) EIB(5)
         MVC   OUT(22),=CL22' '
         MVC   OUT(4),0(4)
         MVC   OUT+4(4),EIBTRNID
         MVI   OUT+8,C'N'
         CLC   EIBCALEN,=H'10'
         BNE   CALENOK
         CR    5,11
         BNE   CALENOK
         MVI   OUT+8,C'Y'
CALENOK  DS    0H
         EXEC CICS GETMAIN SET(6) FLENGTH(64) INITIMG(BLANK)
         MVC   0(4,6),=C'GOT!'
         MVC   OUT+9(4),0(6)
         EXEC CICS FREEMAIN DATAPOINTER(6)
         EXEC CICS LOAD PROGRAM('CICSDAT') SET(7)
         MVC   OUT+13(9),0(7)
         EXEC CICS RELEASE PROGRAM('CICSDAT')
         EXEC CICS RETURN COMMAREA(OUT) LENGTH(22)
BLANK    DC    C' '
         DFHEISTG
OUT      DS    CL22
         DFHEIEND
         END   CICSBAS
