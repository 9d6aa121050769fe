         MACRO
         INNER &V
         DC    F'&V'
         MEND
         MACRO
         OUTER &N
         LCLA  &I
.NEXT    ANOP
&I       SETA  &I+1
         INNER &I
         AIF   (&I LT &N).NEXT
         MEND
PGM      CSECT
         OUTER 20
         END
