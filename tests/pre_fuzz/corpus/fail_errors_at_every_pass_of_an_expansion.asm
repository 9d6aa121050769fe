         MACRO
         SPIN
.AGAIN   NOSUCH
         AGO   .AGAIN
         MEND
&I       SETA  0
.L       ANOP
         SPIN
&I       SETA  &I+1
         AIF   (&I LT 300).L
         END
