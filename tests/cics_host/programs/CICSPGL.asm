* With a COMMAREA: HANDLE CONDITION PGMIDERR(NOPGM), then with the
* COMMAREA XCTL an XCTL to itself without a COMMAREA, else RETURN of
* SET. Without one: a LOAD of a program that does not exist, without
* RESP; returns NOPGM when a HANDLE label took its PGMIDERR, else ON.
CICSPGL  DFHEIENT
         CLC   EIBCALEN,=H'0'
         BE    LOADIT
         EXEC CICS HANDLE CONDITION PGMIDERR(NOPGM)
         EXEC CICS ADDRESS COMMAREA(4)
         USING CA,4
         CLC   CADATA,=C'XCTL'
         BNE   KEEP
         EXEC CICS XCTL PROGRAM('CICSPGL')
KEEP     DS    0H
         EXEC CICS RETURN COMMAREA(=C'SET') LENGTH(3)
         DROP  4
LOADIT   DS    0H
         EXEC CICS LOAD PROGRAM('NOSUCH') SET(7)
         EXEC CICS RETURN COMMAREA(=C'ON') LENGTH(2)
NOPGM    DS    0H
         EXEC CICS RETURN COMMAREA(=C'NOPGM') LENGTH(5)
CA       DSECT
CADATA   DS    CL4
         DFHEISTG
         DFHEIEND
         END   CICSPGL
