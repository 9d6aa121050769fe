         MACRO
&L       GENTAB &COUNT,&STEP=1
         LCLA  &I,&V
&I       SETA  0
&L       DS    0F
.NEXT    ANOP
&I       SETA  &I+1
&V       SETA  &I*&STEP
         DC    F'&V'
         AIF   (&I LT &COUNT).NEXT
         MEND
PGM      CSECT
TAB1     GENTAB 4,STEP=3
TAB2     GENTAB 0
         GENTAB 2,STEP=-5
         BR    14
         END
