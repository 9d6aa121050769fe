*---------------------------------------------------------------------*
* SAMPABND: called by abenddemo through its entry library SAMPABND.so *
* with no parameters. It ends the step with the user ABEND 100: the   *
* console shows the IEF450I line and the process ends with status 100 *
*---------------------------------------------------------------------*
SAMPABND CSECT
         USING SAMPABND,12
         LR    12,15
         ABEND 100
         END
