* Writes SEEN over the first 4 bytes of the COMMAREA it is given,
* whatever its length, and returns the whole COMMAREA (EIBCALEN bytes).
CICSECH  DFHEIENT
         EXEC CICS ADDRESS COMMAREA(4)
         USING CA,4
         MVC   CADATA,=C'SEEN'
         EXEC CICS RETURN COMMAREA(CADATA) LENGTH(EIBCALEN)
         DROP  4
CA       DSECT
CADATA   DS    CL4
         DFHEISTG
         DFHEIEND
         END   CICSECH
