         MACRO
&L       M1    &A,&B=2
&L       LR    &A,&B
         AIF   (&A EQ 1).X
         DC    A(&A)
.X       ANOP
         MEND
P        CSECT
Y        M1    1
         M1    3,B=4
         END
