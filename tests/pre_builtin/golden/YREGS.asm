TEST     CSECT
NAME     YREGS
         LR    R1,R2
         BR    R14
         END
