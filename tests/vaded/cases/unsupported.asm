&OP      SETC  'PKU'
         &OP   1,2
         LR    1,2
