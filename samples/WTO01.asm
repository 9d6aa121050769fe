*---------------------------------------------------------------------*
* WTO01: called by wtodemo through its entry library WTO01.so with no *
* parameters. It shows one line on the console and returns 4, a code  *
* that wtodemo ignores (it ends with status 0).                       *
*---------------------------------------------------------------------*
WTO01    CSECT
         USING WTO01,12
         LR    12,15
         WTO   'HELLO FROM WTO01'
         LA    15,4
         BR    14
         END
