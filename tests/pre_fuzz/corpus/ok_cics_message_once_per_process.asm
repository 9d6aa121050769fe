CICSPGM  CSECT
         DFHEIENT
         END
