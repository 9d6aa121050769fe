PROG     CSECT
         USING *,15
         STM   14,12,12(13)     SAVE REGISTERS
         LA    1,WORK
         B     SKIP
VERYLONGNAME12 DS  0H
SKIP     DS    0H
WORK     DSECT
FIELD    DS    CL8
COUNT    DC    F'0'
PROG     LOCTR
         EJECT
         LTORG
         END   PROG
