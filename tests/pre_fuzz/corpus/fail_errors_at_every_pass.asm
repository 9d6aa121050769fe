        K'BLA  &N
     (   ACTR  50
.TOP     ANO         DSECTA  &N+1
 ÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿ        AGO   .TOP
         MACRO
       ` SPIN
       " LCLA  &C
.AGAIN   ANOP
&C       SETA  &+C1
         AIF   (1 EQ 1).AGAIN
         MEND
PGM      CSECT
         SPIN
         END
OP     ANO         DSECTA  &N+1
         AGO   .TOP
     0   MACRO
       ` SPIN
       " LCLA  &C
.AGAIN   ANOP
&C       SETA  &+C1
         AIF   (1 EQ 1).AGAIN
         MEND
PGM     