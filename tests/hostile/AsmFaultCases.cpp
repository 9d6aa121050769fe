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
    return {.name = name,
            .tool = tool,
            .args = {"-i", input, "-o", output},
            .files = {{input, source}},
            .status = 255,
            .message = message,
            .env = {{"TAVIX_MACLIB", std::string(TAVIX_SOURCE_DIR) + "/samples/maclib"}},
            .check = [output](const std::filesystem::path& dir) {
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

TAVIX_HOSTILE_CASES(AsmFault, asmFaultCases);

} // namespace tavix::test
