TEST     CSECT
ST       SYSSTATE ASCENV=AR
         SYSSTATE
         DC    C'&SYSASCE'
         END
