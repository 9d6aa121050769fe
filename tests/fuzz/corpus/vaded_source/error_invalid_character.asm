P        CSECT
         LR    1,!
         LR    1,1
