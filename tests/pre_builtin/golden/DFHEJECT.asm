TEST     CSECT
         DFHEJECT
         BR    14
         END
