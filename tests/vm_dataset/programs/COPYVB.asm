*---------------------------------------------------------------------*
* COPYVB: copies SYSUT1 to SYSUT2 with GET and PUT in move mode, both *
* DCBs RECFM=VB, LRECL=84, whatever the data sets are. RC 0 copied,   *
* 8 an OPEN failed.                                                   *
*---------------------------------------------------------------------*
COPYVB   CSECT
         SAVE  (14,12)
         LR    12,15
         USING COPYVB,12
         OPEN  (INDCB,(INPUT),OUTDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
LOOP     GET   INDCB,REC
         PUT   OUTDCB,REC
         B     LOOP
EOF      CLOSE (INDCB,,OUTDCB)
         RETURN (14,12),RC=0
FAIL     RETURN (14,12),RC=8
REC      DS    CL84
INDCB    DCB   DDNAME=SYSUT1,DSORG=PS,MACRF=(GM),EODAD=EOF,RECFM=VB,   X
               LRECL=84
OUTDCB   DCB   DDNAME=SYSUT2,DSORG=PS,MACRF=(PM),RECFM=VB,LRECL=84
         END
