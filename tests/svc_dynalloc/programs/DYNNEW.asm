*---------------------------------------------------------------------*
* DYNNEW: allocates PAY.MASTER NEW (PS, FB 20, CATLG) to OUTFILE,     *
* writes two records and frees OUTFILE; allocates it again SHR to     *
* INFILE, compares the first record and frees INFILE; then OPEN of    *
* INFILE must fail. RC 0 done; 4 an allocation failed; 8 an OPEN      *
* failed; 12 a free failed; 16 the record read differs; 20 INFILE     *
* opened after its free.                                              *
*---------------------------------------------------------------------*
DYNNEW   CSECT
         SAVE  (14,12)
         LR    12,15
         USING DYNNEW,12
         DYNALLOC ANEW
         LTR   15,15
         BNZ   NOALLOC
         OPEN  (OUTDCB,(OUTPUT))
         LTR   15,15
         BNZ   NOOPEN
         PUT   OUTDCB,REC1
         PUT   OUTDCB,REC2
         CLOSE (OUTDCB)
         DYNALLOC FREEOUT
         LTR   15,15
         BNZ   NOFREE
         DYNALLOC ALLOCSHR
         LTR   15,15
         BNZ   NOALLOC
         OPEN  (INDCB,(INPUT))
         LTR   15,15
         BNZ   NOOPEN
         GET   INDCB,INREC
         CLOSE (INDCB)
         CLC   INREC,REC1
         BNE   DIFFER
         DYNALLOC FREEIN
         LTR   15,15
         BNZ   NOFREE
         OPEN  (INDCB,(INPUT))
         LTR   15,15
         BZ    REOPENED
         RETURN (14,12),RC=0
NOALLOC  RETURN (14,12),RC=4
NOOPEN   RETURN (14,12),RC=8
NOFREE   RETURN (14,12),RC=12
DIFFER   RETURN (14,12),RC=16
REOPENED RETURN (14,12),RC=20
REC1     DC    CL20'FIRST RECORD'
REC2     DC    CL20'SECOND RECORD'
INREC    DS    CL20
OUTDCB   DCB   DDNAME=OUTFILE,DSORG=PS,MACRF=(PM)
INDCB    DCB   DDNAME=INFILE,DSORG=PS,MACRF=(GM)
ANEW     DYNRB TEXTS=(TUOUT,TUDSN,TUNEW,TUCAT,TUPS,TUFB,TULR,TUBL)
FREEOUT  DYNRB VERB=2,TEXTS=(TUOUT,TUKEEP)
ALLOCSHR DYNRB VERB=1,TEXTS=(TUIN,TUDSN,TUSHR)
FREEIN   DYNRB VERB=2,TEXTS=(TUIN)
TUOUT    DYNTU 1,C'OUTFILE '
TUIN     DYNTU 1,C'INFILE'
TUDSN    DYNTU 2,C'PAY.MASTER'
TUNEW    DYNTU 4,X'04'
TUSHR    DYNTU X'0800',X'08'
TUCAT    DYNTU 5,X'02'
TUKEEP   DYNTU 5,X'08'
TUPS     DYNTU 60,X'4000'
TUFB     DYNTU 73,X'90'
TULR     DYNTU 66,AL2(20)
TUBL     DYNTU 48,AL2(200)
         LTORG
         END
