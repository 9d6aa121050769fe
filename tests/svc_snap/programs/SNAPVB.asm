*---------------------------------------------------------------------*
* SNAPVB: SNAPs the 8 bytes at DATA (X'00', "AB", X'0A', "CD", X'FF',*
* "E") under the header "V HEADER" to SNAPOUT through a DCB of       *
* RECFM=VBA, LRECL=125. RC: 0 done, 4 SNAP did not answer 0, 8 OPEN  *
* failed.                                                            *
*---------------------------------------------------------------------*
SNAPVB   CSECT
         SAVE  (14,12)
         LR    12,15
         USING SNAPVB,12
         OPEN  (OUTDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         SNAP  DCB=OUTDCB,STRHDR=(HDR),STORAGE=(DATA,DATAEND)
         LR    3,15
         CLOSE (OUTDCB)
         LTR   3,3
         BNZ   NOSNAP
         RETURN (14,12),RC=0
NOSNAP   RETURN (14,12),RC=4
FAIL     RETURN (14,12),RC=8
HDR      DC    AL1(8),C'V HEADER'
DATA     DC    X'00',C'AB',X'0A',C'CD',X'FF',C'E'
DATAEND  EQU   *-1
OUTDCB   DCB   DDNAME=SNAPOUT,DSORG=PS,MACRF=(W),RECFM=VBA,LRECL=125,  X
               BLKSIZE=1632
         LTORG
         END
