* Linked to by CICSLNK: writes FROMSUB into the COMMAREA and changes
* registers 4 to 10 before it returns.
CICSSUB  DFHEIENT
         EXEC CICS ADDRESS COMMAREA(4)
         USING CA,4
         MVC   CADATA,=CL8'FROMSUB'
         DROP  4
         LM    4,10,JUNK
         EXEC CICS RETURN
JUNK     DC    7F'-1'
CA       DSECT
CADATA   DS    CL8
         DFHEISTG
         DFHEIEND
         END   CICSSUB
