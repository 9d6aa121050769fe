* Another version of CICSVER: returns TWO2.
CICSVER  DFHEIENT
         MVC   OUT,=CL4'TWO2'
         EXEC CICS RETURN COMMAREA(OUT) LENGTH(4)
         DFHEISTG
OUT      DS    CL4
         DFHEIEND
         END   CICSVER
