*---------------------------------------------------------------------*
* MACDEMO: macros at work. ENTER takes a keyword parameter, GENTAB     *
* generates a table of fullwords with a SETA/AIF loop, SUMUP adds a    *
* table up in a loop labelled through &SYSNDX, the register equates    *
* come from the COPY member DEMOREGS and SETRC is a library macro;     *
* both are found in maclib/ (TAVIX_MACLIB). The return code is        *
* 3+6+9+12 (the table) + 12 (BONUS) = 42.                             *
*---------------------------------------------------------------------*
         MACRO
&LABEL   ENTER &BASE=12
&LABEL   CSECT
         USING &LABEL,&BASE
         LR    &BASE,15
         MEND
*
         MACRO
&NAME    GENTAB &COUNT,&STEP=1
.* Entries &STEP, 2*&STEP, ... up to &COUNT entries.
         LCLA  &I,&V
&I       SETA  0
&NAME    DS    0F
.NEXT    ANOP
&I       SETA  &I+1
&V       SETA  &I*&STEP
         DC    F'&V'
         AIF   (&I LT &COUNT).NEXT
         MEND
*
         MACRO
         SUMUP &TAB,&N,&REG=2
         SR    &REG,&REG
         LA    3,&TAB
         LA    4,&N
LOOP&SYSNDX A  &REG,0(,3)
         LA    3,4(,3)
         BCT   4,LOOP&SYSNDX
         MEND
*
MACDEMO  ENTER BASE=12
         COPY  DEMOREGS
         SUMUP TABLE,4,REG=R2
         A     R2,BONUS
         SETRC R2
TABLE    GENTAB 4,STEP=3
BONUS    DC    F'12'
         END
