// Hostile and careless sources for tavixpp (deep expressions: pre_macro LimitTests).
#include <fstream>
#include <iterator>

#include "HostileInput.h"

namespace tavix::test {
namespace {

// tavixpp ends a failed run with return -1.
constexpr int kFailed = 255;

// A card: name from column 1, operation from column 10, operand from column 16.
std::string card(const std::string& name, const std::string& operation, const std::string& operand = "")
{
    std::string line = name;
    // Pads the name to nine characters so that the operation starts in column 10. A longer name
    // would be cut to nine here.
    line.resize(9, ' ');
    line += operation;
    // Without an operand the operation is neither padded nor cut, so the seven letters of NOTHING
    // stay whole.
    if (!operand.empty()) {
        line.resize(15, ' ');
        line += operand;
    }
    return line + "\n";
}

std::string readText(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes as written. A file that cannot be opened reads as an empty
    // string, just as an empty file does.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A macro whose body fails at every pass, called 300 times: each call
// would make 4096 errors before its ACTR count runs out.
const std::string spinningErrors = card("", "MACRO") + card("", "SPIN") + card(".AGAIN", "NOSUCH") +
                                   card("", "AGO", ".AGAIN") + card("", "MEND") + card("&I", "SETA", "0") +
                                   card(".L", "ANOP") + card("", "SPIN") + card("&I", "SETA", "&I+1") +
                                   card("", "AIF", "(&I LT 300).L") + card("", "END");

// Copies spinningErrors, so it must stay below it: within one source file, such constants are
// initialised in the order they are defined. Uncapped, the first case would make 300 * 4096 =
// 1,228,800 errors.
const std::vector<HostileCase> preprocessorCases = {
    {.name = "ErrorCapHoldsInsideMacroExpansion", .tool = "tavixpp", .args = {"-i", "A.asm"},
     .files = {{"A.asm", spinningErrors}}, .status = kFailed,
     .message = "A.asm:4: more than 1000 errors; preprocessing stops here", .timeLimitSeconds = 20,
     .check =
         [](const std::filesystem::path& dir) {
             // A run stopped at the error cap must leave no output.
             EXPECT_FALSE(std::filesystem::exists(dir / "A.asmi"));
         }},
    {.name = "OperationNeitherInstructionNorMacro", .tool = "tavixpp", .args = {"-i", "A.asm"},
     .files = {{"A.asm", card("", "LR", "1,2") + card("", "LRL", "1,X") + card("", "END")}},
     .status = kFailed,
     .message = "MACRO NOT FOUND - [LRL] (2.1-2.71) A.asm:2: LRL is not a supported instruction, "
                "and no macro of that name was found"},
    {.name = "StatementWithoutOperationIsWarned", .tool = "tavixpp", .args = {"-i", "A.asm"},
     .files = {{"A.asm", "LR,12,15\n" + card("", "LR", "1,2") + card("", "END")}}, .status = 0,
     .message = "A.asm:1: warning: statement without operation (name field \"LR,12,15\") generates nothing",
     .check =
         [](const std::filesystem::path& dir) {
             // The source line holds no blank, so all of it is the name field; none of its text
             // may reach the output.
             EXPECT_EQ(readText(dir / "A.asmi").find("12,15"), std::string::npos);
         }},
    {.name = "BuiltInFunctionMissing", .tool = "tavixpp", .args = {"-i", "A.asm"},
     .files = {{"A.asm", card("&C", "SETC", "LOWER('AB')") + card("", "END")}}, .status = kFailed,
     .message = "A.asm:1: impossible: built-in function LOWER is not supported"},
    {.name = "OnlyMacroDefinitionsGiveAnEmptyAsmi", .tool = "tavixpp", .args = {"-i", "A.asm"},
     .files = {{"A.asm", card("", "MACRO") + card("", "NOTHING") + card("", "MEXIT") + card("", "MEND")}},
     .status = 0, .message = "[TAVIXPP: SUCC(0)] A.asm",
     .check =
         [](const std::filesystem::path& dir) {
             // ASSERT ends the check here when the file is missing; readText would return "" for
             // it and the next comparison would pass.
             ASSERT_TRUE(std::filesystem::exists(dir / "A.asmi"));
             EXPECT_EQ(readText(dir / "A.asmi"), "");
         }},
};

} // namespace

TAVIX_HOSTILE_CASES(Preprocessor, preprocessorCases);

} // namespace tavix::test
