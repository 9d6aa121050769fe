         LCLA  &A,&B,&Q
         LCLC  &S,&T
&A       SETA  -2147483647-1
&B       SETA  -1
&Q       SETA  &A/&B
&Q       SETA  &A/0
&Q       SETA  2147483647+1
&Q       SETA  &A*&B
&S       SETC  'ABCDEF'
&T       SETC  '&S'(0,2)
&T       SETC  '&S'(7,1)
&T       SETC  '&S'(3,99)
&T       SETC  '&S'(2,-1)
&T       SETC  (3)'AB'
&T       SETC  (-1)'AB'
         AIF   ('A' LT 'AA').OK
         MNOTE 8,'SHORT STRING COMPARE'
.OK      ANOP
PGM      CSECT
         DC    C'&T'
         END
