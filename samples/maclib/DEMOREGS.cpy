* Register equates of the MACDEMO sample.
R2       EQU   2
R14      EQU   14
R15      EQU   15
