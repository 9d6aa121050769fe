*---------------------------------------------------------------------*
* SALESRPT: a batch step. Reads the sales lines of DD SALES (region  *
* and product in columns 1-20, amount in 21-27) with QSAM, totals    *
* the amounts in packed decimal and writes a report line per sale    *
* and a total line to DD REPORT (the console) and DD SUMMARY (a      *
* cataloged data set). The macros come from samples/maclib.          *
*---------------------------------------------------------------------*
SALESRPT CSECT
         SAVE  (14,12)
         LR    12,15
         USING SALESRPT,12
         OPEN  (SALES,(INPUT),REPORT,(OUTPUT),SUMMARY,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         MVC   LINE,TITLE
         BAL   11,WRITEOUT
NEXT     GET   SALES,REC
         PACK  AMOUNT,REC+20(7)
         OI    AMOUNT+3,X'0F'      PLUS SIGN FOR THE ZONED DIGITS
         AP    TOTAL,AMOUNT
         MVC   LINE,BLANKS
         MVC   LINE(20),REC
         MVC   LINE+20(10),PATTERN
         ED    LINE+20(10),AMOUNT
         BAL   11,WRITEOUT
         B     NEXT
ENDSALES MVC   LINE,BLANKS
         MVC   LINE(5),=C'TOTAL'
         MVC   LINE+20(10),PATTERN
         ED    LINE+20(10),TOTAL
         BAL   11,WRITEOUT
         CLOSE (SALES,,REPORT,,SUMMARY)
         RETURN (14,12),RC=0
FAIL     RETURN (14,12),RC=8
WRITEOUT PUT   REPORT,LINE
         PUT   SUMMARY,LINE
         BR    11
AMOUNT   DC    PL4'0'
TOTAL    DC    PL4'0'
* FILL, 1 DIGIT, COMMA, 3 DIGITS, COMMA, 3 DIGITS (LAST ONE ALWAYS)
PATTERN  DC    X'40206B2020206B202120'
TITLE    DC    CL80'REGION    PRODUCT       AMOUNT'
BLANKS   DC    CL80' '
LINE     DS    CL80
REC      DS    CL80
SALES    DCB   DDNAME=SALES,DSORG=PS,MACRF=(GM),EODAD=ENDSALES
REPORT   DCB   DDNAME=REPORT,DSORG=PS,MACRF=(PM)
SUMMARY  DCB   DDNAME=SUMMARY,DSORG=PS,MACRF=(PM),RECFM=FB,LRECL=80
         END
