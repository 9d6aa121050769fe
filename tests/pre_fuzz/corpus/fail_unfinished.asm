LAST     CSECT
         DC    C'NEVER                                                 X
