* LINKs to itself without end, each level with 64,000 bytes of storage
* below 16 MiB: the heap meets the stack before the nesting limit.
CICSBIG  DFHEIENT
         EXEC CICS LINK PROGRAM('CICSBIG')
         EXEC CICS RETURN
         DFHEISTG
BIG      DS    CL64000
         DFHEIEND
         END   CICSBIG
