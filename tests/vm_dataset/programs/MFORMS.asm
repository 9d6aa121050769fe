*---------------------------------------------------------------------*
* MFORMS: the list and execute forms of OPEN and CLOSE, DCBs and      *
* areas in registers, and records padded to their length with the     *
* location counter. Writes FIRST, SECOND and THIRD to OUT (RECFM=FB,  *
* LRECL=20), the last after OUT was opened again for EXTEND, and      *
* SECOND to BOUT by a BSAM WRITE whose DCB and area are registers.    *
* RC 0, else the number of the step that went otherwise (1 to 5).     *
*---------------------------------------------------------------------*
MFORMS   CSECT
         SAVE  (14,12)
         LR    12,15
         USING MFORMS,12
         LA    11,1
         OPEN  (OUT,(OUTPUT)),MF=(E,OPENL)
         LTR   15,15
         BNZ   STOP
         LA    11,2
         PUT   OUT,REC1
         LA    2,OUT
         LA    3,REC2
         PUT   (2),(3)
         CLOSE MF=(E,CLOSEL)
         LA    11,3
         LA    5,OPENL
         OPEN  ((2),EXTEND),MF=(E,(5))
         LTR   15,15
         BNZ   STOP
         LA    11,4
         PUT   OUT,REC3
         CLOSE ((2))
         LTR   15,15
         BNZ   STOP
         LA    11,5
         OPEN  (BOUT,(OUTPUT))
         LTR   15,15
         BNZ   STOP
         LA    6,BOUT
         WRITE WDECB,SF,(6),(3),20
         CHECK WDECB
         CLOSE ((6))
         SR    11,11
STOP     LR    15,11
         RETURN (14,12),RC=(15)
REC1     DC    C'FIRST'
         DC    (REC1+20-*)C'.'
REC2     DC    CL20'SECOND'
REC3     DC    C'THIRD'
         DC    (REC3+19-*)C'-',C'|'
OPENL    OPEN  (,(INPUT)),MF=L
CLOSEL   CLOSE (OUT),MF=L
OUT      DCB   DDNAME=OUT,DSORG=PS,MACRF=(PM),RECFM=FB,LRECL=20
BOUT     DCB   DDNAME=BOUT,DSORG=PS,MACRF=(W),RECFM=F,LRECL=20,        X
               BLKSIZE=20
         END
