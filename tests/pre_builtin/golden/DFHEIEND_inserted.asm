PROG4    DFHEIENT
         LA    1,0
         END   PROG4
