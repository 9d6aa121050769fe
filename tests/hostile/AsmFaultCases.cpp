// Careless assembler sources whose fault tavixa must name on its line: an operand beyond
// the range of its USING, duplication factors that cannot be evaluated.
#include <filesystem>

#include "HostileInput.h"

namespace tavix::test {
namespace {

HostileCase faultySource(const std::string& name, const std::string& statements, const std::string& message)
{
    return {.name = name,
            .tool = "tavixa",
            .args = {"-i", "FAULT.asmi", "-o", "FAULT.asmo"},
            .files = {{"FAULT.asmi", "FAULT       CSECT\n" + statements + "            END\n"}},
            .status = 255,
            .message = message,
            .check = [](const std::filesystem::path& dir) {
                EXPECT_FALSE(std::filesystem::exists(dir / "FAULT.asmo")) << "an object file was written";
            }};
}

const std::vector<HostileCase> asmFaultCases = {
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
