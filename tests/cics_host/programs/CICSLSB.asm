* Linked to by CICSLLP: adds one to the count in the COMMAREA.
CICSLSB  DFHEIENT
         EXEC CICS ADDRESS COMMAREA(4)
         USING CA,4
         L     6,CACOUNT
         LA    6,1(,6)
         ST    6,CACOUNT
         DROP  4
         EXEC CICS RETURN
CA       DSECT
CACOUNT  DS    F
         DFHEISTG
         DFHEIEND
         END   CICSLSB
