*---------------------------------------------------------------------*
* LAYOUT: macro expansions at known offsets, for their byte layout.   *
* DCB at 0, exits at 88 and 90, exit list at 92, OPEN at 96, WRITE   *
* at 110 (its DECB at 114, status area at 142), FIND at 180.          *
*---------------------------------------------------------------------*
LAYOUT   CSECT
         USING LAYOUT,15
DCB1     DCB   DDNAME=SYSUT1,DSORG=PO,MACRF=(RP,WP),RECFM=VB,LRECL=84, X
               BLKSIZE=800,EODAD=EOD,SYNAD=ERR,EXLST=XL,KEYLEN=8,      X
               BUFNO=2
EOD      BR    14
ERR      BR    14
XL       DC    X'85',AL3(EOD)
         OPEN  (DCB1,(OUTPUT),DCB1,(EXTEND))
         WRITE DECB1,SF,DCB1,EOD,'S',,XL
         FIND  DCB1,XL,D
         END
