*---------------------------------------------------------------------*
* DYNLAYT: the DYNALLOC macros' expansions at known offsets: the SVC, *
* a request block with two text units, and three text units.          *
*---------------------------------------------------------------------*
DYNLAYT  CSECT
         DYNALLOC
         DS    0F
RB       DYNRB VERB=1,TEXTS=(TU1,TU2)
TU1      DYNTU 1,C'DD1'
TU2      DYNTU 16,C'V1',C'VOL2'
TU3      DYNTU 28
         END
