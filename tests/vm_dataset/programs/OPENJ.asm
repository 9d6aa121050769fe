*---------------------------------------------------------------------*
* OPENJ: OPEN TYPE=J of a DCB whose exit list gives a JFCB of RECFM   *
* FB, LRECL 40 and BLKSIZE 40; the DCB holds them after the OPEN and  *
* a GET reads a 40-byte record.                                       *
* RC: 0 done, 8 the OPEN failed, 12 another LRECL, 16 another record. *
*---------------------------------------------------------------------*
OPENJ    CSECT
         SAVE  (14,12)
         LR    12,15
         USING OPENJ,12
         OPEN  (INDCB,(INPUT)),TYPE=J
         LTR   15,15
         BNZ   FAIL
         CLC   INDCB+82(2),=H'40'
         BNE   BADLRECL
         GET   INDCB,AREA
         CLC   AREA,=40C'J'
         BNE   BADREC
         CLOSE (INDCB)
         RETURN (14,12),RC=0
FAIL     RETURN (14,12),RC=8
BADLRECL RETURN (14,12),RC=12
BADREC   RETURN (14,12),RC=16
AREA     DS    CL40
INDCB    DCB   DDNAME=IN,DSORG=PS,MACRF=(GM),EXLST=XL,EODAD=FAIL
XL       DC    X'87',AL3(JFCB)
JFCB     DC    XL100'00',X'90',X'00',H'40',H'40',XL72'00'
         LTORG
         END
