* A COMMENT LINE
.* A MACRO COMMENT
CONT     CSECT
         MVC   FIELD(8),=CL8'A B',                                     X
               OTHER  REMARK
         DC    C'A LONG STRING THAT GOES ON AND ON UNTIL COLUMN SEVENTYX
               ONE AND BEYOND'
FIELD    DS    CL8                                                      SEQ00010
         END
