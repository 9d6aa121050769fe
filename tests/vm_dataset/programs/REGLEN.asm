*---------------------------------------------------------------------*
* REGLEN: a BSAM WRITE of a 240-byte block whose length register 4    *
* holds, then a READ of it back with the length in register 5; the    *
* residual count must be 0 and the block read the block written.      *
* RC: 0 done, 8 an OPEN failed or no block, 12 residual, 16 data.     *
*---------------------------------------------------------------------*
REGLEN   CSECT
         SAVE  (14,12)
         LR    12,15
         USING REGLEN,12
         OPEN  (OUTDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         LA    4,240
         WRITE WD,SF,OUTDCB,BLOCK,(4)
         CHECK WD
         CLOSE (OUTDCB)
         OPEN  (INDCB,(INPUT))
         LTR   15,15
         BNZ   FAIL
         LA    5,L'AREA
         READ  RD,SF,INDCB,AREA,(5)
         CHECK RD
         L     1,RD+16
         LH    2,14(,1)
         LTR   2,2
         BNZ   BADRES
         CLC   AREA,BLOCK
         BNE   BADDATA
         CLOSE (INDCB)
         RETURN (14,12),RC=0
FAIL     RETURN (14,12),RC=8
BADRES   RETURN (14,12),RC=12
BADDATA  RETURN (14,12),RC=16
BLOCK    DC    CL80'REGISTER LENGTH RECORD 1'
         DC    CL80'REGISTER LENGTH RECORD 2'
         DC    CL80'REGISTER LENGTH RECORD 3'
AREA     DS    CL240
OUTDCB   DCB   DDNAME=OUT,DSORG=PS,MACRF=(W),RECFM=FB,LRECL=80,        X
               BLKSIZE=240
INDCB    DCB   DDNAME=OUT,DSORG=PS,MACRF=(R),RECFM=FB,LRECL=80,        X
               BLKSIZE=240,EODAD=FAIL
         END
