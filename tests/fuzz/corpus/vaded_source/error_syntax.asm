P        CSECT
         LR    1,2)
         MVC   A(,B
         LR    1,1
