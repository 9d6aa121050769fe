*---------------------------------------------------------------------*
* SNAPNONE: SNAP to a DCB that was never opened.                     *
*---------------------------------------------------------------------*
SNAPNONE CSECT
         SAVE  (14,12)
         LR    12,15
         USING SNAPNONE,12
         SNAP  DCB=OUTDCB,STORAGE=(OUTDCB,OUTDCB+7)
         RETURN (14,12),RC=0
OUTDCB   DCB   DDNAME=SNAPOUT,DSORG=PS,MACRF=(W)
         END
