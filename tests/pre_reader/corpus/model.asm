PROG     CSECT
         USING *,15
         LA    1,L'FIELD        ADDRESS
         MVC   FIELD(8),=CL8'A B',                                     XSEQ00010
               OTHER  REMARK                                            SEQ00010
FIELD    DC    CL8'x y'
* COMMENT
.* MACRO COMMENT
//JOB
         END   PROG

