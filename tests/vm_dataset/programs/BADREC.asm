*---------------------------------------------------------------------*
* BADREC: record-length faults. Parameter 1: one byte, P or G, then   *
* for P the 4-byte RDW of a V record to PUT to SYSUT2; G GETs from    *
* SYSUT1. Parameter 2: Y keeps the SYNAD exits, N clears them.        *
* RC: 0 the request was done, 8 OPEN failed, 12 SYNAD was taken with  *
* register 1 = the DCB, 13 SYNAD was taken with another register 1.  *
*---------------------------------------------------------------------*
BADREC   CSECT
         SAVE  (14,12)
         LR    12,15
         USING BADREC,12
         LM    2,3,0(1)            PARAMETER ADDRESSES
         CLI   0(3),C'N'
         BNE   KEEP
         XC    INDCB+56(4),INDCB+56
         XC    OUTDCB+56(4),OUTDCB+56
KEEP     CLI   0(2),C'G'
         BE    GETONE
         MVC   REC(4),1(2)
         OPEN  (OUTDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         PUT   OUTDCB,REC
         CLOSE (OUTDCB)
         RETURN (14,12),RC=0
GETONE   OPEN  (INDCB,(INPUT))
         LTR   15,15
         BNZ   FAIL
         GET   INDCB,REC
         CLOSE (INDCB)
         RETURN (14,12),RC=0
FAIL     RETURN (14,12),RC=8
SYNADOUT LA    2,OUTDCB
         B     SYNAD
SYNADIN  LA    2,INDCB
SYNAD    CR    1,2
         BNE   OTHER
         RETURN (14,12),RC=12
OTHER    RETURN (14,12),RC=13
REC      DC    CL256'RECORD DATA'
INDCB    DCB   DDNAME=SYSUT1,DSORG=PS,MACRF=(GM),SYNAD=SYNADIN
OUTDCB   DCB   DDNAME=SYSUT2,DSORG=PS,MACRF=(PM),SYNAD=SYNADOUT
         END
