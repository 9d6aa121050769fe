         GBLA  &ARR(2)
         LCLC  &C(1)
         LCLB  &F(3)
&ARR(1)  SETA  1,2,3,4
&ARR(10) SETA  10
&C(5)    SETC  'E'
&F(2)    SETB  (1 EQ 1),0,1,1
PGM      CSECT
         DC    F'&ARR(4)',F'&ARR(10)',F'&ARR(7)'
         DC    C'&C(5)&C(3)'
         END
