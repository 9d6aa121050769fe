*---------------------------------------------------------------------*
* KSSHORT: GETs the first record of the key-sequenced cluster of DD   *
* KSDS into a 5-byte area, writes the line GET RC rr RECLEN nnnnn     *
* GUARD g (g: the byte after the area), then GETs again into a        *
* 20-byte area and writes the record.                                 *
* RC: 0 done, 16 an OPEN failed.                                      *
*---------------------------------------------------------------------*
KSSHORT  CSECT
         SAVE  (14,12)
         LR    12,15
         USING KSSHORT,12
         OPEN  (OUTDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         OPEN  (KSACB)
         LTR   15,15
         BNZ   FAIL
         GET   RPL=KSRPL
         MVC   LINE(20),=CL20'GET RC'
         CVD   15,DW
         UNPK  LINE+7(2),DW
         MVC   LINE+10(7),=C'RECLEN '
         L     2,KSRPL+48
         CVD   2,DW
         UNPK  LINE+17(5),DW
         MVC   LINE+23(6),=C'GUARD '
         MVC   LINE+29(1),GUARD
         PUT   OUTDCB,LINE
         LA    2,BIG
         ST    2,KSRPL+32
         MVC   KSRPL+52(4),=F'20'
         GET   RPL=KSRPL
         MVC   LINE,BIG
         PUT   OUTDCB,LINE
         CLOSE (KSACB)
         CLOSE (OUTDCB)
         RETURN (14,12),RC=0
FAIL     RETURN (14,12),RC=16
DW       DS    D
SMALL    DC    CL5' '
GUARD    DC    C'G'
BIG      DC    CL80' '
LINE     DC    CL80' '
OUTDCB   DCB   DDNAME=SYSUT2,DSORG=PS,MACRF=(PM)
KSACB    ACB   DDNAME=KSDS,MACRF=(KEY,SEQ,IN)
KSRPL    RPL   ACB=KSACB,AREA=SMALL,AREALEN=5,OPTCD=(KEY,SEQ)
         END
