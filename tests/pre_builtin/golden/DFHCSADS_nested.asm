         MACRO
         DFHCSAD &TYPE=
CSA&TYPE DS    F
         MEND
MAIN     CSECT
X        DFHCSADS TYPE=CSECT,OTHER
         END   MAIN
