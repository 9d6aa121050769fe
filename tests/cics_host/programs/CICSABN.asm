* Abends with the code ABC1.
CICSABN  DFHEIENT
         EXEC CICS ABEND ABCODE('ABC1')
         EXEC CICS RETURN
         DFHEISTG
         DFHEIEND
         END   CICSABN
