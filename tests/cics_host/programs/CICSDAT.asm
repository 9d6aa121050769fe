* A table that CICSBAS loads.
CICSDAT  CSECT
         DC    C'TABLEDATA'
         END   CICSDAT
