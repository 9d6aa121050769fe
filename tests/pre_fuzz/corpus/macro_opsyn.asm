         MACRO
&L       MYMAC &A,&B=2
         GBLA  &G
         LCLC  &X
&X       SETC  '&A'
         AIF   (&B GT 2).SKIP
&L       DC    F'&A'
         MNOTE 0,'HELLO'
         AGO   .END
.SKIP    ANOP
.END     MEND
XOP      OPSYN AIF
MAIN     CSECT
FIELD    DS    F
         MYMAC 1,B=3
         END
