PLAIN    CSECT
         USING PLAIN,12
START    LR    12,15
         L     3,=F'1'
         LA    4,L'FIELD(0,3)
         MVC   FIELD(8),=C'A&&B<>'
         AHI   5,X'10'+B'101'
         B     *+4
FIELD    DC    2CL8'HELLO'
         DS    0F
         END   START
