PROG     CSECT
         NOSUCHM 1
         END
