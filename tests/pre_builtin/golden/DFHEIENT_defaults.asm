PROG1    DFHEIENT
         DFHEIENT
         LA    2,FIELD1
         DFHEIRET
         DFHEISTG
FIELD1   DS    F
         DFHEIEND
         END   PROG1
