         GBLA  &N
         ACTR  50
.TOP     ANOP
&N       SETA  &N+1
         AGO   .TOP
         MACRO
         SPIN
         LCLA  &C
.AGAIN   ANOP
&C       SETA  &C+1
         AIF   (1 EQ 1).AGAIN
         MEND
PGM      CSECT
         SPIN
         END
