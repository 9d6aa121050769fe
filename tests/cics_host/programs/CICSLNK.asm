* LINK to CICSSUB with a COMMAREA, then LINK with RESP to a program
* that does not exist. Returns 16 bytes: the COMMAREA CICSSUB left,
* REGY when registers 4 to 10 came back from the LINK unchanged, PGMY
* when the second LINK answered PGMIDERR.
CICSLNK  DFHEIENT
         MVC   CAREA,=CL8'FROMTOP'
         LM    4,10,REGVALS
         EXEC CICS LINK PROGRAM('CICSSUB') COMMAREA(CAREA) LENGTH(8)
         STM   4,10,REGSAVE
         MVC   OUT(8),CAREA
         MVC   OUT+8(4),=C'REGN'
         CLC   REGSAVE(28),REGVALS
         BNE   REGDONE
         MVC   OUT+8(4),=C'REGY'
REGDONE  DS    0H
         EXEC CICS LINK PROGRAM('NOSUCH') RESP(RC)
         MVC   OUT+12(4),=C'PGMN'
         CLC   RC,=F'27'
         BNE   RCDONE
         MVC   OUT+12(4),=C'PGMY'
RCDONE   DS    0H
         EXEC CICS RETURN COMMAREA(OUT) LENGTH(16)
REGVALS  DC    F'4,5,6,7,8,9,10'
         DFHEISTG
CAREA    DS    CL8
REGSAVE  DS    7F
RC       DS    F
OUT      DS    CL16
         DFHEIEND
         END   CICSLNK
