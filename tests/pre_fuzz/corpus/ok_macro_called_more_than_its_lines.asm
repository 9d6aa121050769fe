         MACRO
&L       PAIR
&L       DC    H'1'
         DC    H'2'
         MEND
PGM      CSECT
A        PAIR
B        PAIR
C        PAIR
D        PAIR
E        PAIR
F        PAIR
G        PAIR
H        PAIR
         END
