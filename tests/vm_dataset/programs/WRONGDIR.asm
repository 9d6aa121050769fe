*---------------------------------------------------------------------*
* WRONGDIR: PUTs two records to DD OUT and leaves it open, then makes *
* the request parameter 1 names through a block opened the other way *
* or not open:                                                        *
*   G a GET on DD WORK opened for output                              *
*   P a PUT on DD IN opened for input                                 *
*   W a WRITE on DD IN opened for input (MACRF=(RP,WP))               *
*   R a READ on DD LIB opened for output (MACRF=(RP,WP))              *
*   N a READ through a DCB that was never opened                      *
*   V a VSAM PUT on DD KSDS through an ACB opened for input only      *
*   E a VSAM ERASE, after a GET for update, through that ACB          *
*   C a VSAM GET through that ACB after its CLOSE                     *
*   S as C, then SHOWCB FDBK of the GET's RPL                         *
*   U a VSAM GET through an ACB never opened, then SHOWCB FDBK        *
*   B two PUTs on DD WORK through a DCB of MACRF=(GM,PM) opened for   *
*     output                                                          *
* RC: 0 the request came back; 8 an OPEN failed. V and E: the         *
* feedback code when the error exit was taken with register 15 = 8,   *
* 4 no exit, 12 register 15 not 8. S and U: the feedback code when    *
* register 15 was 8, else 12.                                         *
*---------------------------------------------------------------------*
WRONGDIR CSECT
         SAVE  (14,12)
         LR    12,15
         USING WRONGDIR,12
         L     2,0(,1)             PARAMETER 1
         OPEN  (OUTDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         PUT   OUTDCB,REC1
         PUT   OUTDCB,REC2
         CLI   0(2),C'G'
         BE    DOGET
         CLI   0(2),C'P'
         BE    DOPUT
         CLI   0(2),C'W'
         BE    DOWRITE
         CLI   0(2),C'R'
         BE    DOREAD
         CLI   0(2),C'N'
         BE    NOTOPEN
         CLI   0(2),C'V'
         BE    DOVPUT
         CLI   0(2),C'E'
         BE    DOERASE
         CLI   0(2),C'C'
         BE    CLOSED
         CLI   0(2),C'B'
         BE    DOBOTH
         CLI   0(2),C'S'
         BE    CLOSEDFB
         CLI   0(2),C'U'
         BE    NEVERFB
         B     DONE
DOGET    OPEN  (GETDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         GET   GETDCB,AREA
         B     DONE
DOBOTH   OPEN  (BOTHDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         PUT   BOTHDCB,REC1
         PUT   BOTHDCB,REC2
         CLOSE (BOTHDCB)
         B     DONE
DOPUT    OPEN  (PUTDCB,(INPUT))
         LTR   15,15
         BNZ   FAIL
         PUT   PUTDCB,REC1
         B     DONE
DOWRITE  OPEN  (WRITEDCB,(INPUT))
         LTR   15,15
         BNZ   FAIL
         WRITE WDECB,SF,WRITEDCB,REC1,80
         B     DONE
DOREAD   OPEN  (READDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         READ  RDECB,SF,READDCB,AREA,80
         B     DONE
NOTOPEN  READ  NDECB,SF,RWDCB,AREA,80
         B     DONE
DOVPUT   OPEN  (INACB)
         LTR   15,15
         BNZ   FAIL
         LA    4,PRPL
         PUT   RPL=PRPL
         B     RESULT
DOERASE  OPEN  (INACB)
         LTR   15,15
         BNZ   FAIL
         LA    4,URPL
         GET   RPL=URPL
         ERASE RPL=URPL
         B     RESULT
CLOSED   OPEN  (INACB)
         LTR   15,15
         BNZ   FAIL
         CLOSE (INACB)
         GET   RPL=URPL
         B     DONE
CLOSEDFB OPEN  (INACB)
         LTR   15,15
         BNZ   FAIL
         CLOSE (INACB)
         LA    4,URPL
         GET   RPL=URPL
         B     FEEDBACK
NEVERFB  LA    4,NRPL
         GET   RPL=NRPL
FEEDBACK ST    15,REQRC
         SHOWCB RPL=(4),AREA=FDBK,LENGTH=4,FIELDS=(FDBK)
         CLC   REQRC,=F'8'
         BNE   NOTEIGHT
         L     15,FDBK
         RETURN (14,12),RC=(15)
RESULT   ST    15,REQRC
         SHOWCB RPL=(4),AREA=FDBK,LENGTH=4,FIELDS=(FDBK)
         CLC   EXITED,=F'1'
         BNE   NOEXIT
         CLC   REQRC,=F'8'
         BNE   NOTEIGHT
         L     15,FDBK
         RETURN (14,12),RC=(15)
NOEXIT   RETURN (14,12),RC=4
NOTEIGHT RETURN (14,12),RC=12
DONE     RETURN (14,12),RC=0
FAIL     RETURN (14,12),RC=8
ERREXIT  MVC   EXITED,=F'1'
         BR    14
REQRC    DC    F'0'
FDBK     DC    F'0'
EXITED   DC    F'0'
KEY      DC    CL3'020'
NEWREC   DC    CL20'030 NEW RECORD'
UPDREC   DS    CL20
REC1     DC    CL80'NEW FIRST'
REC2     DC    CL80'NEW SECOND'
AREA     DS    CL80
OUTDCB   DCB   DDNAME=OUT,DSORG=PS,MACRF=(PM)
GETDCB   DCB   DDNAME=WORK,DSORG=PS,MACRF=(GM)
PUTDCB   DCB   DDNAME=IN,DSORG=PS,MACRF=(PM)
BOTHDCB  DCB   DDNAME=WORK,DSORG=PS,MACRF=(GM,PM)
WRITEDCB DCB   DDNAME=IN,DSORG=PS,MACRF=(RP,WP)
READDCB  DCB   DDNAME=LIB,DSORG=PO,MACRF=(RP,WP),RECFM=FB,LRECL=80,    X
               BLKSIZE=80
RWDCB    DCB   DDNAME=IN,DSORG=PS,MACRF=(R,W)
INACB    ACB   DDNAME=KSDS,MACRF=(KEY,DIR,IN),EXLST=EXITS
PRPL     RPL   ACB=INACB,AREA=NEWREC,AREALEN=20,RECLEN=20,             X
               OPTCD=(KEY,DIR)
URPL     RPL   ACB=INACB,AREA=UPDREC,AREALEN=20,RECLEN=20,ARG=KEY,     X
               OPTCD=(KEY,DIR,UPD)
NEVERACB ACB   DDNAME=KSDS,MACRF=(KEY,DIR,IN)
NRPL     RPL   ACB=NEVERACB,AREA=UPDREC,AREALEN=20,RECLEN=20,ARG=KEY,  X
               OPTCD=(KEY,DIR)
EXITS    EXLST SYNAD=ERREXIT
         END
