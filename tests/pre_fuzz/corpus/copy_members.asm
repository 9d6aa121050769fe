         MACRO
         CPYIN &M
         COPY  DFHAID
         COPY  &M
         MEND
PGM      CSECT
         COPY  DFHAID
         COPY  NOSUCHMEMBER
         COPY  DFHBMSCA
         CPYIN MISSING
         CPYIN ../ETC
         END
