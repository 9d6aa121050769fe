* Returns 12 bytes from the start of the COMMAREA it is given, however
* long that COMMAREA is.
CICSPST  DFHEIENT
         EXEC CICS ADDRESS COMMAREA(4)
         USING CA,4
         EXEC CICS RETURN COMMAREA(CADATA) LENGTH(12)
         DROP  4
CA       DSECT
CADATA   DS    CL12
         DFHEISTG
         DFHEIEND
         END   CICSPST
