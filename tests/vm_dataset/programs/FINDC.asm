*---------------------------------------------------------------------*
* FINDC: BLDL gives the TTRs of members MEMA and MEMB of DD LIB; FIND *
* C with MEMB's (its address in register 6) positions at MEMB, whose  *
* first block goes to SYSUT2; FIND C with a TTR no member has gives   *
* 4; STOW deletes MEMA through DD DEL, and FIND C with MEMA's TTR     *
* then gives 4 as well.                                               *
* RC: 0 done, 8 an OPEN failed, 12 FIND C MEMB, 16 BLDL, 20 the       *
* unknown TTR, 24 STOW, 28 the TTR of the member deleted.             *
*---------------------------------------------------------------------*
FINDC    CSECT
         SAVE  (14,12)
         LR    12,15
         USING FINDC,12
         OPEN  (LIBDCB,(INPUT),OUTDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         BLDL  LIBDCB,BLDLLIST
         LTR   15,15
         BNZ   BADBLDL
         LA    6,TTRB
         FIND  LIBDCB,(6),C
         LTR   15,15
         BNZ   BADFIND
         READ  RB,SF,LIBDCB,INBLOCK,160
         CHECK RB
         PUT   OUTDCB,INBLOCK
         PUT   OUTDCB,INBLOCK+80
         FIND  LIBDCB,NOTTR,C
         C     15,=F'4'
         BNE   BADNOTTR
         OPEN  (DELDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         STOW  DELDCB,MEMANAME,D
         LTR   15,15
         BNZ   BADSTOW
         CLOSE (DELDCB)
         FIND  LIBDCB,TTRA,C
         C     15,=F'4'
         BNE   BADGONE
         CLOSE (LIBDCB,,OUTDCB)
         RETURN (14,12),RC=0
FAIL     RETURN (14,12),RC=8
BADFIND  RETURN (14,12),RC=12
BADBLDL  RETURN (14,12),RC=16
BADNOTTR RETURN (14,12),RC=20
BADSTOW  RETURN (14,12),RC=24
BADGONE  RETURN (14,12),RC=28
MEMANAME DC    CL8'MEMA'
NOTTR    DC    AL3(999),AL1(0)
BLDLLIST DC    H'2',H'12'
         DC    CL8'MEMA'
TTRA     DC    XL3'00',XL1'00'
         DC    CL8'MEMB'
TTRB     DC    XL3'00',XL1'00'
INBLOCK  DS    CL160
LIBDCB   DCB   DDNAME=LIB,DSORG=PO,MACRF=(R),EODAD=FAIL
DELDCB   DCB   DDNAME=DEL,DSORG=PO,MACRF=(W)
OUTDCB   DCB   DDNAME=SYSUT2,DSORG=PS,MACRF=(PM)
         END
