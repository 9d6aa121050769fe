         MACRO
&L       LOCALM &A
&L       LR    &A,&A
         MEND
PROG     CSECT
X        LOCALM 3
         LIBMAC 5
         COPY  LIBCOPY
         END
