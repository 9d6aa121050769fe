         MACRO
         DEEP  &D
         LCLA  &E
&E       SETA  &D+1
         AIF   (&E GT 300).STOP
         DEEP  &E
.STOP    ANOP
         MEND
         MACRO
         SELF
         SELF
         MEND
PGM      CSECT
         DEEP  0
         SELF
         END
