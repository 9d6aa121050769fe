* One version of CICSVER: returns ONE1.
CICSVER  DFHEIENT
         MVC   OUT,=CL4'ONE1'
         EXEC CICS RETURN COMMAREA(OUT) LENGTH(4)
         DFHEISTG
OUT      DS    CL4
         DFHEIEND
         END   CICSVER
