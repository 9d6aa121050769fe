TEST     CSECT
         ASMDREG
         ASMDREG
         LR    R15,R0
         END
