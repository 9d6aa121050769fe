         MACRO
&L       M1    &A,&B=2
&L       L?    &A,&B
         &&F   (&A EQ 1).X
         DC    A(&A)
.X       ANOP
         MEND
P      ! CSECT
Y        M1     DC    A(&A)
.    0
 ACRO
&L       M1    &   &        M1    3,B=4
       M1    3,B=4
         END
