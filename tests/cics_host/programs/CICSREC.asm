* LINKs to itself without end: the run ends at the nesting limit.
CICSREC  DFHEIENT
         EXEC CICS LINK PROGRAM('CICSREC')
         EXEC CICS RETURN
         DFHEISTG
         DFHEIEND
         END   CICSREC
