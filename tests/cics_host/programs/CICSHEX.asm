* The abend exit of CICSHAB: sends EXIT RAN and the abend code.
CICSHEX  DFHEIENT
         MVC   MSG(9),=C'EXIT RAN '
         EXEC CICS ASSIGN ABCODE(MSG+9)
         EXEC CICS SEND FROM(MSG) LENGTH(13)
         EXEC CICS RETURN
         DFHEISTG
MSG      DS    CL13
         DFHEIEND
         END   CICSHEX
