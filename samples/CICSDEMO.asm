*---------------------------------------------------------------------*
* CICSDEMO: a CICS transaction. The COMMAREA holds an account number *
* (6 characters) and a deposit (7 digits). The account's record is   *
* read from file ACCOUNTS (a key-sequenced cluster: number, name in  *
* columns 7-26, balance in 27-33), the deposit added to the balance, *
* a line written to the temporary-storage queue DEMOLOG, and a       *
* COMMAREA of 33 bytes returned: number, name and new balance, or    *
* number and NOT FOUND.                                              *
*---------------------------------------------------------------------*
CICSDEMO DFHEIENT
         EXEC CICS ADDRESS COMMAREA(4)
         USING CA,4
         MVC   LEN,=H'33'
         EXEC CICS READ FILE('ACCOUNTS') INTO(ACCREC) RIDFLD(CAACCT)   X
               LENGTH(LEN) RESP(RC)
         CLC   RC,=F'0'
         BNE   NOTFOUND
         PACK  BALANCE,ACCBAL
         OI    BALANCE+L'BALANCE-1,X'0F'   PLUS SIGN FOR THE DIGITS
         PACK  DEPOSIT,CADEP
         OI    DEPOSIT+L'DEPOSIT-1,X'0F'
         AP    BALANCE,DEPOSIT
         UNPK  ACCBAL,BALANCE
         NC    ACCBAL,=7X'0F'              DIGITS IN THE PROGRAM'S
         OC    ACCBAL,=7C'0'               CHARACTER SET
         MVC   LOGLINE(6),CAACCT
         MVC   LOGLINE+6(7),=C' +DEP. '
         MVC   LOGLINE+13(7),CADEP
         EXEC CICS WRITEQ TS QUEUE('DEMOLOG') FROM(LOGLINE) LENGTH(20)
         MVC   RESULT,ACCREC
         B     DONE
NOTFOUND MVC   RESULT,=CL33' '
         MVC   RESULT(6),CAACCT
         MVC   RESULT+6(10),=C' NOT FOUND'
DONE     EXEC CICS RETURN COMMAREA(RESULT) LENGTH(33)
         DFHEIRET
         DROP  4
CA       DSECT
CAACCT   DS    CL6
CADEP    DS    CL7
         DFHEISTG
ACCREC   DS    0CL33
ACCNUM   DS    CL6
ACCNAME  DS    CL20
ACCBAL   DS    CL7
LEN      DS    H
RC       DS    F
BALANCE  DS    PL4
DEPOSIT  DS    PL4
LOGLINE  DS    CL20
RESULT   DS    CL33
         DFHEIEND
         END   CICSDEMO
