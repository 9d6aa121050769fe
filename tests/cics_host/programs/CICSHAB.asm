* Names CICSHEX as its abend exit, then abends with XYZ1.
CICSHAB  DFHEIENT
         EXEC CICS HANDLE ABEND PROGRAM('CICSHEX')
         EXEC CICS ABEND ABCODE('XYZ1')
         EXEC CICS RETURN
         DFHEISTG
         DFHEIEND
         END   CICSHAB
