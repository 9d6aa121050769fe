PROG     CSECT
         COPY  NOSUCHC1
         COPY  NOSUCHC2
         END
