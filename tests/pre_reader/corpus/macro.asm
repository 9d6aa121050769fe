         MACRO
&L       MYMAC &A,&B=2
         LCLA  &X
&X       SETA  &A+1
         AIF   (&X GT 2).SKIP
&L       DC    F'&X'
.SKIP    ANOP
         MEND
XOP      OPSYN AIF
         MYMAC 1,B=3
         COPY  MEMBER
         ++INCLUDE OTHER
         END
