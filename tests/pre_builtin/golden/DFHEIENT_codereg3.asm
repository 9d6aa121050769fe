         DFHEIENT CODEREG=(3,4,5)
         DFHEIRET
         DFHEISTG
         DFHEIEND
         END
