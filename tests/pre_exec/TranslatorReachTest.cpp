// Reaching the translator library: each way it can fail leaves the statement
// unchanged (then taken as a call of a macro EXEC, so the run fails).
#include <gtest/gtest.h>

#include "ExecRun.h"
#include "PreprocessorRun.h"
#include "preprocessor/ExecHandler/ExecCicsHandler.h"

#include <cstdlib>

using namespace exectest;

namespace {

const char* const returnSource = "         EXEC CICS RETURN\n         END\n";
const char* const notFound = "9000: CICS LIBRARY NOT FOUND IN FOLOWING PATH. ";
const char* const unsetHome = "$STONEGATE_HOME/lib/libquarn.so (STONEGATE_HOME is not set)\n";

struct ReachCase {
    const char* label;
    std::optional<std::string> home;
    std::string script;          // the RETURN statement's line
    std::string out;             // expected on standard output
    std::string err;             // expected on standard error
};

const std::vector<ReachCase> reachCases = {
    {"HomeUnset", std::nullopt, "", std::string(notFound) + unsetHome, ""},
    {"HomeEmpty", std::string(""), "", std::string(notFound) + unsetHome, ""},
    {"HomeNowhere", std::string("/nonexistent/home/"), "",
     std::string(notFound) + "/nonexistent/home/lib/libquarn.so\n", ""},
    {"LibraryWithoutEntry", translatorHome("noentry"), "",
     std::string(notFound) + translatorHome("noentry") + "/lib/libquarn.so\n", "quarn_translate"},
    {"TranslatorCannotServe", translatorHome("scripted"), scriptLine("EXEC CICS RETURN;", "-1 0 0 0 0 0"), "", ""},
    {"SyntaxRefused", translatorHome("scripted"), scriptLine("EXEC CICS RETURN;", "12 0 0 0 0 0"),
     "TAVIXPP: INVALID SYNTAX FOUND IN CICS STATEMENT. IGNORING.\ncics_stmt : EXEC CICS RETURN;\n", ""},
};

class TranslatorReach : public testing::TestWithParam<ReachCase> {};

} // namespace

TEST_P(TranslatorReach, StatementStaysAndRunFails)
{
    const ReachCase& reach = GetParam();
    tavix::test::TempDir dir;
    CicsRunSetup setup;
    setup.home = reach.home;
    if (!reach.script.empty()) {
        setup.script = {reach.script};
    }
    const CicsRun result = runCics(dir, returnSource, setup);
    EXPECT_EQ(result.run.status, 255);
    const std::string announced = "TAVIXPP: CICS PREPROCESSOR ENABLED\n";
    EXPECT_EQ(result.run.out.substr(0, announced.size() + reach.out.size()), announced + reach.out) << result.run.out;
    if (reach.out.empty()) {
        EXPECT_EQ(result.run.out.find("9000"), std::string::npos) << result.run.out;
    }
    EXPECT_NE(result.run.err.find(reach.err), std::string::npos) << result.run.err;
    // Unchanged: the statement is taken as a macro call of EXEC.
    EXPECT_NE(result.run.err.find("MACRO NOT FOUND - [EXEC]"), std::string::npos) << result.run.err;
    EXPECT_NE(result.run.err.find(pretest::failLine(-1, result.input)), std::string::npos) << result.run.err;
    EXPECT_TRUE(result.asmi.empty());
}

INSTANTIATE_TEST_SUITE_P(Failures, TranslatorReach, testing::ValuesIn(reachCases),
                         [](const testing::TestParamInfo<ReachCase>& info) { return info.param.label; });

TEST(TranslatorReachLabels, UntranslatableStatementUsesUpItsCallLabel)
{
    ::unsetenv("STONEGATE_HOME");
    tavix::preprocessor::ExecCicsHandler handler;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(handler.interpret("", "EXEC", "CICS RETURN").empty());
    EXPECT_TRUE(handler.interpret("", "EXEC", "CICS RETURN").empty());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(handler.getUniqLabel(), "TVXCICS#2");
}
