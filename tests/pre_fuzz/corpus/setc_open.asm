         GBLC  &NAME
&NAME    SETC  'OPEN'
&NAME    CSECT
         END
