PGM      CSECT
         COPY  DFHAID
         END
