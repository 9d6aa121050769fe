*---------------------------------------------------------------------*
* PDSRT: writes members MEMA and MEMB of a partitioned data set with  *
* BSAM WRITE and CHECK (one block of two 80-byte records per WRITE),  *
* checks their TTRs with BLDL, then opens the directory, FINDs MEMB, *
* READs it block by block (record by record into the block, length  *
* option X'00') to end of data and PUTs its records to SYSUT2.       *
* RC: 0 done, 8 an OPEN failed, 12 FIND, 16 BLDL.                    *
*---------------------------------------------------------------------*
PDSRT    CSECT
         SAVE  (14,12)
         LR    12,15
         USING PDSRT,12
         OPEN  (MEMADCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         WRITE WA,SF,MEMADCB,BLOCKA,'S'
         CHECK WA
         CLOSE (MEMADCB)
         OPEN  (MEMBDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         WRITE WB1,SF,MEMBDCB,BLOCKB1,'S'
         CHECK WB1
         WRITE WB2,SF,MEMBDCB,BLOCKB2,'S'
         CHECK WB2
         CLOSE (MEMBDCB)
         OPEN  (LIBDCB,(INPUT),OUTDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         BLDL  LIBDCB,BLDLLIST
         CLC   BLDLTTRA,=AL3(1)
         BNE   BADBLDL
         CLC   BLDLTTRB,=AL3(2)
         BNE   BADBLDL
         FIND  LIBDCB,MEMBNAME,D
         LTR   15,15
         BNZ   BADFIND
NEXT     READ  RB,SF,LIBDCB,INBLOCK,80
         CHECK RB
         PUT   OUTDCB,INBLOCK
         PUT   OUTDCB,INBLOCK+80
         B     NEXT
EOD      CLOSE (LIBDCB,,OUTDCB)
         RETURN (14,12),RC=0
FAIL     RETURN (14,12),RC=8
BADFIND  RETURN (14,12),RC=12
BADBLDL  RETURN (14,12),RC=16
MEMBNAME DC    CL8'MEMB'
BLDLLIST DC    H'2',H'12'
         DC    CL8'MEMA'
BLDLTTRA DC    XL3'00',XL1'00'
         DC    CL8'MEMB'
BLDLTTRB DC    XL3'00',XL1'00'
BLOCKA   DC    CL80'MEMBER A RECORD 1',CL80'MEMBER A RECORD 2'
BLOCKB1  DC    CL80'MEMBER B RECORD 1',CL80'MEMBER B RECORD 2'
BLOCKB2  DC    CL80'MEMBER B RECORD 3',CL80'MEMBER B RECORD 4'
INBLOCK  DS    CL160
MEMADCB  DCB   DDNAME=MEMA,DSORG=PO,MACRF=(W),RECFM=FB,LRECL=80,       X
               BLKSIZE=160
MEMBDCB  DCB   DDNAME=MEMB,DSORG=PO,MACRF=(W),RECFM=FB,LRECL=80,       X
               BLKSIZE=160
LIBDCB   DCB   DDNAME=LIB,DSORG=PO,MACRF=(R),EODAD=EOD
OUTDCB   DCB   DDNAME=SYSUT2,DSORG=PS,MACRF=(PM)
         END
