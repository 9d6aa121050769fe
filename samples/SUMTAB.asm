*---------------------------------------------------------------------*
* SUMTAB: adds up a table of fullwords and returns the sum (10) as    *
* the return code. The table's DC statement is continued on a second  *
* card (X in column 72, text from column 16).                         *
*---------------------------------------------------------------------*
SUMTAB   CSECT
         USING SUMTAB,12
         LR    12,15
         SR    2,2                 SUM
         LA    3,TABLE             NEXT ENTRY
         LA    4,4                 ENTRIES LEFT
LOOP     A     2,0(,3)
         LA    3,4(,3)
         BCT   4,LOOP
         ST    2,TOTAL
         LR    15,2                RETURN CODE = SUM
         BR    14
TABLE    DC    F'1,2',                                                 X
               F'3,4'
TOTAL    DS    F
         END
