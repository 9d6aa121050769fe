// Careless assembler sources whose fault must be named on its line: an operand beyond
// the range of its USING and duplication factors that cannot be evaluated (tavixa), and
// forms of the sample macro library's macros that it does not serve (tavixpp).
#include <filesystem>
#include <string>
#include <vector>

#include "HostileInput.h"

namespace tavix::test {
namespace {

// `tool` refuses the source `input` and writes no `output`.
HostileCase refused(const std::string& name, const std::string& tool, const std::string& input,
                    const std::string& output, const std::string& source, const std::string& message)
{
    // Both kinds of case end here, so exit status 255 and a missing output file are demanded of
    // tavixa and tavixpp alike. The input name is used twice, as the -i argument and as the key of
    // the file holding the source, and the two must agree or the tool would be pointed at a file
    // the case does not supply. TAVIX_MACLIB points into the source tree, so the MNOTE texts
    // expected in the table are those of samples/maclib there: rewording a macro's message means
    // changing its case too. The std::string around TAVIX_SOURCE_DIR is what lets + join the path.
    return {.name = name,
            .tool = tool,
            .args = {"-i", input, "-o", output},
            .files = {{input, source}},
            .status = 255,
            .message = message,
            .env = {{"TAVIX_MACLIB", std::string(TAVIX_SOURCE_DIR) + "/samples/maclib"}},
            .check = [output](const std::filesystem::path& dir) {
                // The lambda holds its own copy of the output name, because it runs long after
                // refused() has returned, when a reference to the parameter would dangle.
                // Existence alone fails the case, so an empty or half-written output counts as
                // much as a complete one: a later build step could take it for a good result. The
                // name has to stay relative, since dir / output drops dir when output is an
                // absolute path. EXPECT_FALSE records the failure and lets the rest of the test go
                // on.
                EXPECT_FALSE(std::filesystem::exists(dir / output)) << output << " was written";
            }};
}

// Statements of a control section FAULT that tavixa refuses.
HostileCase faultySource(const std::string& name, const std::string& statements, const std::string& message)
{
    return refused(name, "tavixa", "FAULT.asmi", "FAULT.asmo", "FAULT       CSECT\n" + statements + "            END\n",
                   message);
}

// A macro call of samples/maclib in a form the library refuses.
HostileCase refusedForm(const std::string& name, const std::string& call, const std::string& message)
{
    return refused(name, "tavixpp", "FORM.asm", "FORM.asmi", "FORM     CSECT\n         " + call + "\n         END\n",
                   "FORM.asm:2: MNOTE severity 8: " + message);
}

// Expected texts carry the exact limit, which can depend on the operand: SPIE ((8,16)) is told 8
// TO 15, because the end of a range may not lie below its start, while a single code is told 0 TO
// 15. In AsmMoveBeyondItsSecondUsing, MVC takes 6 bytes and DS 8200, so FIELD is reached at 8206;
// register 11 covers the section from 4096 on, leaving 4110, still above 4095. END-* is circular,
// as the constant's size would move END itself. A+A adds two relocatable addresses, so it changes
// with the load address and cannot be a count.
const std::vector<HostileCase> asmFaultCases = {
    refusedForm("MaclibWtoExecuteFormWithoutList", "WTO   MF=E", "WTO: MF=E IS NOT SUPPORTED"),
    refusedForm("MaclibWtoExecuteFormWithText", "WTO   'HI',MF=(E,LST)",
                "WTO: MF=(E,...) WITH MESSAGE TEXT IS NOT SUPPORTED"),
    refusedForm("MaclibWtoWithoutText", "WTO", "WTO: THE FORM WITHOUT MESSAGE TEXT IS NOT SUPPORTED"),
    refusedForm("MaclibWtorGeneratedForm", "WTOR  'Q?',R,1,E,MF=G", "WTOR: MF=G IS NOT SUPPORTED"),
    refusedForm("MaclibOpenListFormWithRegister", "OPEN  ((3),INPUT),MF=L",
                "OPEN: MF=L DOES NOT TAKE A DCB IN A REGISTER"),
    refusedForm("MaclibCloseModifyForm", "CLOSE (IN),MF=M", "CLOSE: MF=M IS NOT SUPPORTED"),
    refusedForm("MaclibOpenUnknownOption", "OPEN  (IN,(RDBACK))", "OPEN: OPTION RDBACK IS NOT SUPPORTED"),
    refusedForm("MaclibWriteDecbInRegister", "WRITE (4),SF,OUT,AREA",
                "WRITE: A DECB IN A REGISTER ((4)) IS NOT SUPPORTED"),
    refusedForm("MaclibReadExecuteForm", "READ  DECB,SF,MF=E", "READ: MF=E IS NOT SUPPORTED"),
    refusedForm("MaclibLinkListForm", "LINK  EP=PROG,MF=L", "LINK: MF=L IS NOT SUPPORTED"),
    refusedForm("MaclibSnapExecuteForm", "SNAP  DCB=D,MF=(E,LST)", "SNAP: MF=(E,LST) IS NOT SUPPORTED"),
    refusedForm("MaclibEnqListForm", "ENQ   (Q,R,E,3),MF=L", "ENQ: MF=L IS NOT SUPPORTED"),
    refusedForm("MaclibDeqListForm", "DEQ   (Q,R,E,3),MF=L", "DEQ: MF=L IS NOT SUPPORTED"),
    refusedForm("MaclibExtractListForm", "EXTRACT ANS,MF=L", "EXTRACT: MF=L IS NOT SUPPORTED"),
    refusedForm("MaclibSpieListForm", "SPIE  EXIT,(7),MF=L", "SPIE: MF=L IS NOT SUPPORTED"),
    refusedForm("MaclibGencbListForm", "GENCB BLK=ACB,MF=L", "GENCB: MF=L IS NOT SUPPORTED"),
    refusedForm("MaclibModcbListForm", "MODCB ACB=A,MF=L", "MODCB: MF=L IS NOT SUPPORTED"),
    refusedForm("MaclibShowcbListForm", "SHOWCB ACB=A,MF=L", "SHOWCB: MF=L IS NOT SUPPORTED"),
    refusedForm("MaclibTestcbListForm", "TESTCB ACB=A,MF=L", "TESTCB: MF=L IS NOT SUPPORTED"),
    // An operand in a form the macro would turn into a wrong value: a register
    // outside (2)-(12), or one where the macro assembles a constant.
    refusedForm("MaclibWriteLengthInRegisterOne", "WRITE D,SF,OUT,AREA,(1)",
                "WRITE: LENGTH (1) IS NOT A REGISTER 2 TO 12"),
    refusedForm("MaclibReadLengthInRegisterThirteen", "READ  D,SF,IN,AREA,(13)",
                "READ: LENGTH (13) IS NOT A REGISTER 2 TO 12"),
    refusedForm("MaclibWriteLengthAboveAHalfword", "WRITE D,SF,OUT,AREA,70000",
                "WRITE: LENGTH 70000 IS NOT A NUMBER 1 TO 32767"),
    refusedForm("MaclibReadDcbAsAnSconPair", "READ  D,SF,(S,DCB),AREA,'S'",
                "READ: DCB (S,DCB) IS NOT A REGISTER 2 TO 12"),
    refusedForm("MaclibReadBlockReferenceInRegisterZero", "READ  D,DI,IN,AREA,'S',,(0)",
                "READ: BLKREF (0) IS NOT A REGISTER 2 TO 12"),
    refusedForm("MaclibReadBackward", "READ  D,SB,IN,AREA,'S'", "READ: TYPE SB IS NOT SUPPORTED"),
    refusedForm("MaclibWriteWithoutLength", "WRITE D,SF,OUT,AREA", "WRITE: THE LENGTH IS MISSING"),
    refusedForm("MaclibFindUnknownForm", "FIND  LIB,NAME,X", "FIND: FORM X IS NOT D OR C"),
    refusedForm("MaclibFindTtrInRegisterOne", "FIND  LIB,(1),C", "FIND: TTRK (1) IS NOT A REGISTER 2 TO 12 OR 0"),
    refusedForm("MaclibBldlDcbInRegisterZero", "BLDL  (0),LIST", "BLDL: DCB (0) IS NOT A REGISTER 2 TO 12 OR 1"),
    refusedForm("MaclibStowListInRegisterOne", "STOW  PDS,(1),D", "STOW: LIST (1) IS NOT A REGISTER 2 TO 12 OR 0"),
    refusedForm("MaclibGetAreaInRegisterOne", "GET   (2),(1)", "GET: AREA (1) IS NOT A REGISTER 2 TO 12 OR 0"),
    refusedForm("MaclibPutRplInRegisterZero", "PUT   RPL=(0)", "PUT: RPL (0) IS NOT A REGISTER 2 TO 12 OR 1"),
    refusedForm("MaclibOpenOtherType", "OPEN  (IN),TYPE=K", "OPEN: TYPE=K IS NOT SUPPORTED"),
    refusedForm("MaclibOpenDcbInRegisterOne", "OPEN  ((1),(INPUT))", "OPEN: DCB (1) IS NOT A REGISTER 2 TO 12"),
    refusedForm("MaclibCloseExecuteListInRegisterZero", "CLOSE (IN),MF=(E,(0))",
                "CLOSE: MF (0) IS NOT A REGISTER 2 TO 12 OR 1"),
    refusedForm("MaclibCheckDecbInRegisterZero", "CHECK (0)", "CHECK: DECB (0) IS NOT A REGISTER 2 TO 12 OR 1"),
    refusedForm("MaclibAbendCodeInRegisterFifteen", "ABEND (15)", "ABEND: CODE (15) IS NOT A REGISTER 2 TO 12 OR 1"),
    refusedForm("MaclibAbendSystemCode", "ABEND 806,DUMP,,SYSTEM", "ABEND: SYSTEM COMPLETION CODES ARE NOT SUPPORTED"),
    refusedForm("MaclibAbendCodeAbove4095", "ABEND 5000", "ABEND: CODE 5000 IS NOT A NUMBER 0 TO 4095"),
    refusedForm("MaclibAbendReasonCode", "ABEND 12,REASON=4", "ABEND: REASON= AND DUMPOPT= ARE NOT SUPPORTED"),
    refusedForm("MaclibCatalogListInRegisterZero", "CATALOG (0)", "CATALOG: LIST (0) IS NOT A REGISTER 2 TO 12 OR 1"),
    refusedForm("MaclibStimerIntervalInRegisterFifteen", "STIMER WAIT,BINTVL=(15)",
                "STIMER: BINTVL (15) IS NOT A REGISTER 2 TO 12 OR 1"),
    refusedForm("MaclibLoadWithoutProgram", "LOAD", "LOAD: EP= OR EPLOC= IS REQUIRED"),
    refusedForm("MaclibLinkWithoutProgram", "LINK  ERRET=ERR", "LINK: EP= OR EPLOC= IS REQUIRED"),
    refusedForm("MaclibLinkEplocInRegisterZero", "LINK  EPLOC=(0)", "LINK: EPLOC (0) IS NOT A REGISTER 2 TO 12"),
    refusedForm("MaclibLinkParameterInRegister", "LINK  EP=PROG,PARAM=((3))",
                "LINK: PARAM IN A REGISTER ((3)) IS NOT SUPPORTED"),
    refusedForm("MaclibLinkFromALibrary", "LINK  EP=PROG,DCB=LIBDCB", "LINK: DCB=LIBDCB IS NOT SUPPORTED"),
    refusedForm("MaclibExtractAnswerInRegisterOne", "EXTRACT (1)", "EXTRACT: ANSWER (1) IS NOT A REGISTER 2 TO 12"),
    refusedForm("MaclibSnapStorageInRegister", "SNAP  DCB=D,STORAGE=((3),END)",
                "SNAP: STORAGE IN A REGISTER ((3)) IS NOT SUPPORTED"),
    refusedForm("MaclibWtorListFormReplyInRegister", "WTOR  'Q?',(3),1,E,MF=L",
                "WTOR: REPLY IN A REGISTER ((3)) IS NOT SUPPORTED"),
    refusedForm("MaclibWtorLengthInRegisterOne", "WTOR  'Q?',R,(1),E", "WTOR: LENGTH (1) IS NOT A REGISTER 2 TO 12"),
    refusedForm("MaclibGencbDdnameInRegister", "GENCB BLK=ACB,DDNAME=(3)",
                "GENCB: DDNAME IN A REGISTER ((3)) IS NOT SUPPORTED"),
    refusedForm("MaclibModcbAreaInRegisterOne", "MODCB RPL=R,AREA=(1)", "MODCB: AREA (1) IS NOT A REGISTER 2 TO 12"),
    refusedForm("MaclibShowcbLengthInRegisterOne", "SHOWCB ACB=A,AREA=X,LENGTH=(1),FIELDS=(LRECL)",
                "SHOWCB: LENGTH (1) IS NOT A REGISTER 2 TO 12"),
    refusedForm("MaclibReturnCodeInRegisterFive", "RETURN (14,12),RC=(5)",
                "RETURN: RC=(5) IS NOT SUPPORTED: A NUMBER OR (15)"),
    refusedForm("MaclibTimeBinary", "TIME  BIN", "TIME: TYPE BIN IS NOT SUPPORTED"),
    refusedForm("MaclibSpieCodeNotANumber", "SPIE  EXIT,(0C7)", "SPIE: INTERRUPTION 0C7 IS NOT A NUMBER 0 TO 15"),
    refusedForm("MaclibSpieCodeSixteen", "SPIE  EXIT,((8,16))", "SPIE: INTERRUPTION 16 IS NOT A NUMBER 8 TO 15"),
    refusedForm("MaclibExlstInactiveExit", "EXLST EODAD=(EOD,N)", "EXLST: EODAD=(EOD,N) IS NOT SUPPORTED"),
    refusedForm("MaclibDcbLreclInRegister", "DCB   DDNAME=IN,LRECL=(3)",
                "DCB: LRECL IN A REGISTER ((3)) IS NOT SUPPORTED"),
    refusedForm("MaclibAcbExlstInRegister", "ACB   DDNAME=K,EXLST=(3)",
                "ACB: EXLST IN A REGISTER ((3)) IS NOT SUPPORTED"),
    refusedForm("MaclibRplAreaInRegister", "RPL   ACB=A,AREA=(3)", "RPL: AREA IN A REGISTER ((3)) IS NOT SUPPORTED"),
    refusedForm("MaclibCamlstNameInRegister", "CAMLST NAME,(3),,AREA",
                "CAMLST: DSNAME IN A REGISTER ((3)) IS NOT SUPPORTED"),
    refusedForm("MaclibDynrbTextInRegister", "DYNRB TEXTS=((3))", "DYNRB: TEXTS IN A REGISTER ((3)) IS NOT SUPPORTED"),
    faultySource("AsmOperandBeyondItsUsing",
                 "            USING     FAULT,12\n"
                 "            L         1,FIELD\n"
                 "            DS        4100X\n"
                 "FIELD       DC        F'1'\n",
                 "FAULT.asmi: line 3: TAVIXE2002 [S] OPERAND HAVE INVALID EXPRESSION. DISPLACEMENT 4104 FROM REGISTER "
                 "12 IS OUT OF RANGE OF ITS USING (0 TO 4095) IN FAULT"),
    faultySource("AsmMoveBeyondItsSecondUsing",
                 "            USING     FAULT,12,11\n"
                 "            MVC       FIELD(4),FIELD\n"
                 "            DS        8200X\n"
                 "FIELD       DC        F'1'\n",
                 "FAULT.asmi: line 3: TAVIXE2002 [S] OPERAND HAVE INVALID EXPRESSION. DISPLACEMENT 4110 FROM REGISTER "
                 "11 IS OUT OF RANGE OF ITS USING (0 TO 4095) IN FAULT"),
    faultySource("AsmDuplicationFactorOfALaterLocation",
                 "            DC        (END-*)X'00'\n"
                 "END         DC        X'FF'\n",
                 "FAULT.asmi: line 2: TAVIXE2002 [E] OPERAND HAVE INVALID EXPRESSION. DUPLICATION FACTOR NEEDS THE "
                 "LOCATION OF END, WHICH IS LAID OUT AFTER IT"),
    faultySource("AsmDuplicationFactorOfTwoAddresses",
                 "A           DC        C'A'\n"
                 "            DS        (A+A)C\n",
                 "FAULT.asmi: line 3: TAVIXE2002 [E] OPERAND HAVE INVALID EXPRESSION. DUPLICATION FACTOR IS NOT AN "
                 "ABSOLUTE VALUE"),
};

} // namespace

// This stands below the table because objects at namespace scope in one source file are
// initialized from top to bottom, so the vector is filled before anything defined here could read
// it. It can sit outside the unnamed namespace, whose names remain visible in tavix::test. The
// macro library cases and the assembler cases share the one name AsmFault, although they run
// different tools. A new case needs an entry in the table and no change here.
TAVIX_HOSTILE_CASES(AsmFault, asmFaultCases);

} // namespace tavix::test
