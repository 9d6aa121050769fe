EXECPGM  CSECT
         EXEC CICS SEND MAP('M')                                       X
               MAPSET('S')
         EXEC CICS RETURN
         BR    14
         END
