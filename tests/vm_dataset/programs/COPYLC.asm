*---------------------------------------------------------------------*
* COPYLC: copies SYSUT1 to SYSUT2 with GET and PUT in locate mode:    *
* GET gives the record's address, PUT the buffer of the next output  *
* record, which is blanked and filled with the shorter of the two    *
* record lengths. CLOSE writes the last record. RC 8: OPEN failed.   *
*---------------------------------------------------------------------*
COPYLC   CSECT
         SAVE  (14,12)
         LR    12,15
         USING COPYLC,12
         OPEN  (INDCB,(INPUT),OUTDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         LH    4,INDCB+82          INPUT LRECL
         LH    5,OUTDCB+82         OUTPUT LRECL
         CR    4,5
         BNH   SHORTER
         LR    4,5                 COPY THE SHORTER LENGTH
SHORTER  BCTR  4,0                 LENGTH CODE OF THE COPY
         S     5,=F'2'             OF THE BLANKING MVC
LOOP     GET   INDCB
         LR    2,1                 INPUT RECORD
         PUT   OUTDCB
         MVI   0(1),C' '
         EX    5,BLANK
         EX    4,COPY
         B     LOOP
EOF      CLOSE (INDCB,,OUTDCB)
         RETURN (14,12),RC=0
FAIL     RETURN (14,12),RC=8
BLANK    MVC   1(0,1),0(1)
COPY     MVC   0(0,1),0(2)
INDCB    DCB   DDNAME=SYSUT1,DSORG=PS,MACRF=(GL),EODAD=EOF
OUTDCB   DCB   DDNAME=SYSUT2,DSORG=PS,MACRF=(PL)
         END
