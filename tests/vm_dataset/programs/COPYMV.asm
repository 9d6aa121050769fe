*---------------------------------------------------------------------*
* COPYMV: copies SYSUT1 to SYSUT2 with GET and PUT in move mode. The  *
* record area is blanked before each GET. Record format and length   *
* come from the data sets. RC 0 copied, 8 an OPEN failed.             *
*---------------------------------------------------------------------*
COPYMV   CSECT
         SAVE  (14,12)
         LR    12,15
         USING COPYMV,12
         OPEN  (INDCB,(INPUT),OUTDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
LOOP     MVI   REC,C' '
         MVC   REC+1(255),REC
         GET   INDCB,REC
         PUT   OUTDCB,REC
         B     LOOP
EOF      CLOSE (INDCB,,OUTDCB)
         RETURN (14,12),RC=0
FAIL     RETURN (14,12),RC=8
REC      DS    CL256
INDCB    DCB   DDNAME=SYSUT1,DSORG=PS,MACRF=(GM),EODAD=EOF
OUTDCB   DCB   DDNAME=SYSUT2,DSORG=PS,MACRF=(PM)
         END
