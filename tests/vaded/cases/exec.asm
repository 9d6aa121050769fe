PROG     CSECT
         EXEC CICS RETURN
         EXEC SQL SELECT 1
         LR    1,1
         END
