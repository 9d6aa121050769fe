         SVC   13
         SVC   013
         SVC   X'0D'
         SVC   13+1
         SVC   200
         SVC   L'X
         SVC   =F'13'
         SVC
SAVE     OPSYN SVC
         SAVE  120
X        DS    F
