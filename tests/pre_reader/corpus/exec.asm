         EXEC CICS SEND MAP('M')                                       XSEQ00010
               MAPSET('S')                                             XSEQ00010
   END-EXEC                                                             SEQ00010
         EXEC SQL SELECT 1
L1       LOCTR X
         BR    14
