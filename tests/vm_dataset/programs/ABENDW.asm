*---------------------------------------------------------------------*
* ABENDW: PUTs two records to SYSUT2 and ends with ABEND 100 before  *
* any CLOSE. RC 8: OPEN failed.                                       *
*---------------------------------------------------------------------*
ABENDW   CSECT
         SAVE  (14,12)
         LR    12,15
         USING ABENDW,12
         OPEN  (OUTDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         PUT   OUTDCB,REC1
         PUT   OUTDCB,REC2
         ABEND 100
FAIL     RETURN (14,12),RC=8
REC1     DC    CL10'BEFORE'
REC2     DC    CL10'THE ABEND'
OUTDCB   DCB   DDNAME=SYSUT2,DSORG=PS,MACRF=(PM)
         END
