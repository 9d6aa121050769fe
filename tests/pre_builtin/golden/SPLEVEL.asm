TEST     CSECT
LVL      SPLEVEL SET=2
         SPLEVEL
         BR    14
         END
