* LINKs to CICSLSB 40,000 times with a COMMAREA that CICSLSB counts
* in; returns DONE when all of them came back and the count is right.
CICSLLP  DFHEIENT
         XC    COUNT,COUNT
         L     5,=F'40000'
AGAIN    DS    0H
         EXEC CICS LINK PROGRAM('CICSLSB') COMMAREA(COUNT) LENGTH(4)
         BCT   5,AGAIN
         MVC   OUT,=CL4'FAIL'
         CLC   COUNT,=F'40000'
         BNE   DONE
         MVC   OUT,=CL4'DONE'
DONE     DS    0H
         EXEC CICS RETURN COMMAREA(OUT) LENGTH(4)
         DFHEISTG
COUNT    DS    F
OUT      DS    CL4
         DFHEIEND
         END   CICSLLP
