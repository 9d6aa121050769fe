TEST     CSECT
         DFHSYS
         DC    C'&PRODUCT'
         DC    C'&PRODSH'
         DC    C'&SUBSYS/&ASSMBLR/&VER'
         DC    C'X&VMDATE&LPASUF.X'
         DFHSYS
         BR    14
         END
