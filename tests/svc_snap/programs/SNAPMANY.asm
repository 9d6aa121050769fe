*---------------------------------------------------------------------*
* SNAPMANY: one SNAP of the 32K bytes from X'10000' in records of    *
* 32000 bytes, 1024 lines, more than the 24-bit heap holds at once.  *
* RC: 0 done, 4 SNAP did not answer 0, 8 OPEN failed.                *
*---------------------------------------------------------------------*
SNAPMANY CSECT
         SAVE  (14,12)
         LR    12,15
         USING SNAPMANY,12
         OPEN  (OUTDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         SNAP  DCB=OUTDCB,STORAGE=(X'10000',X'17FFF')
         LR    3,15
         CLOSE (OUTDCB)
         LTR   3,3
         BNZ   NOSNAP
         RETURN (14,12),RC=0
NOSNAP   RETURN (14,12),RC=4
FAIL     RETURN (14,12),RC=8
OUTDCB   DCB   DDNAME=SNAPOUT,DSORG=PS,MACRF=(W),RECFM=FB,             X
               LRECL=32000,BLKSIZE=32000
         END
