DATA     CSECT
A        DC    C'IT''S A B'     QUOTED, WITH BLANKS
B        DC    X'00FF',H'-1',A(A,B)
C        DS    3F
D        DC    CL20'(' PAREN IN STRING
E        DC    PL4'12',ZL3'1'
F        EQU   *-A
G        DC    AL1(L'A),C'X'
         END
