*---------------------------------------------------------------------*
* PDSVB: writes member MEMV of a VB partitioned data set with BSAM    *
* WRITE 'S' of two V blocks (each its block descriptor word, then    *
* records with their own), then opens the directory, FINDs MEMV,     *
* READs it block by block ('S') to end of data and WRITEs each block *
* whole, the length its block descriptor word gives, to SYSUT2 (U).  *
* RC: 0 done, 8 an OPEN failed, 12 FIND.                             *
*---------------------------------------------------------------------*
PDSVB    CSECT
         SAVE  (14,12)
         LR    12,15
         USING PDSVB,12
         OPEN  (MEMDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         WRITE W1,SF,MEMDCB,BLOCK1,'S'
         CHECK W1
         WRITE W2,SF,MEMDCB,BLOCK2,'S'
         CHECK W2
         CLOSE (MEMDCB)
         OPEN  (LIBDCB,(INPUT),OUTDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         FIND  LIBDCB,MEMNAME,D
         LTR   15,15
         BNZ   BADFIND
NEXT     READ  RB,SF,LIBDCB,INBLOCK,'S'
         CHECK RB
         LH    5,INBLOCK           THE BLOCK'S LENGTH
         STH   5,WB+6
         WRITE WB,SF,OUTDCB,INBLOCK,1
         CHECK WB
         B     NEXT
EOD      CLOSE (LIBDCB,,OUTDCB)
         RETURN (14,12),RC=0
FAIL     RETURN (14,12),RC=8
BADFIND  RETURN (14,12),RC=12
MEMNAME  DC    CL8'MEMV'
BLOCK1   DC    AL2(60),AL2(0)
         DC    AL2(8),AL2(0),CL4'AAAA'
         DC    AL2(48),AL2(0),CL44'SECOND RECORD OF THE FIRST BLOCK'
BLOCK2   DC    AL2(52),AL2(0)
         DC    AL2(48),AL2(0),CL44'THE SECOND BLOCK'
INBLOCK  DS    CL100
MEMDCB   DCB   DDNAME=MEMV,DSORG=PO,MACRF=(W),RECFM=VB,LRECL=96,       X
               BLKSIZE=100
LIBDCB   DCB   DDNAME=LIB,DSORG=PO,MACRF=(R),EODAD=EOD
OUTDCB   DCB   DDNAME=SYSUT2,DSORG=PS,MACRF=(W)
         END
