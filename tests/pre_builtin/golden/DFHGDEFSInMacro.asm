* COPY DFHGDEFS in a macro: its globals reach the open code too
         MACRO
         SETIT
         COPY  DFHGDEFS
&BMSOPT(32) SETB 1
&PROD    SETC  'INMAC'
         MEND
         MACRO
         SHOWIT
         GBLB  &BMSOPT(32)
         GBLC  &PROD
         DC    C'&PROD',AL1(&BMSOPT(32))
         MEND
MT       CSECT
         SETIT
         SHOWIT
         COPY  DFHGDEFS
         DC    C'&PROD'
         END
