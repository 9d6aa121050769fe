         MACRO
         TWICE &A
         DC    F'1'
         MEND
         MACRO
         TWICE &A,&B
         DC    F'2'
         MEND
         MACRO
         YREGS
         DC    F'3'
         MEND
NEWOP    OPSYN TWICE
NEWOP    OPSYN LR
LR       OPSYN AR
PGM      CSECT
         TWICE 1,2
         NEWOP 1,2
         LR    3,4
         YREGS
         MNOTE 4,'WARNING ONLY'
         MNOTE 12,'FAILS THE RUN'
         END
