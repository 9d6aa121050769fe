* XCTLs to itself 40,000 times, the count in the COMMAREA it passes
* on; returns DONE at the last one.
CICSXLP  DFHEIENT
         SR    6,6
         CLC   EIBCALEN,=H'0'
         BE    COUNTED
         EXEC CICS ADDRESS COMMAREA(4)
         USING CA,4
         L     6,CACOUNT
         DROP  4
COUNTED  LA    6,1(,6)
         ST    6,COUNT
         C     6,=F'40000'
         BNL   DONE
         EXEC CICS XCTL PROGRAM('CICSXLP') COMMAREA(COUNT) LENGTH(4)
DONE     DS    0H
         MVC   OUT,=CL4'DONE'
         EXEC CICS RETURN COMMAREA(OUT) LENGTH(4)
CA       DSECT
CACOUNT  DS    F
         DFHEISTG
COUNT    DS    F
OUT      DS    CL4
         DFHEIEND
         END   CICSXLP
