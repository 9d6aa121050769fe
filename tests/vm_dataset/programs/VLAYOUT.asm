*---------------------------------------------------------------------*
* VLAYOUT: VSAM macro expansions at known offsets, for their bytes.   *
* ACB at 0, RPL at 76, exit list at 152, exits at 172 and 174, key at *
* 176, area at 180, GET RPL= at 280.                                  *
*---------------------------------------------------------------------*
VLAYOUT  CSECT
         USING VLAYOUT,15
ACB1     ACB   DDNAME=KSDS,MACRF=(KEY,DIR,SEQ,SKP,IN,OUT),EXLST=EXITS
RPL1     RPL   ACB=ACB1,AREA=AREA,AREALEN=100,ARG=KEYF,KEYLEN=3,       X
               RECLEN=80,OPTCD=(KEY,DIR,KGE,UPD,BWD)
EXITS    EXLST EODAD=EOD,SYNAD=ERR
EOD      BR    14
ERR      BR    14
KEYF     DC    CL4'ABC'
AREA     DS    CL100
         GET   RPL=RPL1
         END
