         LCLA  &I
PGM      CSECT
.LOOP    ANOP
&I       SETA  &I+1
         DC    F'&I'
         AIF   (&I LT 10).LOOP
         END
