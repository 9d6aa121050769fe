         MACRO
&N       INNER &P1,&P2,&K=DEF
&N       DC    C'&P1&P2&K'
         MNOTE *,'INNER &SYSNEST &SYSMAC(1) N=&SYSLIST(0)'
         MEND
         MACRO
&N       OUTER &A,&B,&KEY=(X,Y)
         LCLC  &T
&T       SETC  '&KEY(2)'
&N       INNER &A,&T,K=&B
         INNER &SYSLIST(1),&SYSLIST(2,1)
         AIF   (N'&SYSLIST GT 2).MANY
         MEXIT
.MANY    MNOTE 0,'MORE THAN TWO: &SYSLIST(3)'
         MEND
PGM      CSECT
LAB      OUTER A,(B1,B2),KEY=(P,Q)
         OUTER 1,2,3,4
         OUTER ,,KEY=
         OUTER 'X,Y',C'Z Z'
         END
