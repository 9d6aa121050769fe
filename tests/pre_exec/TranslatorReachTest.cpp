// Reaching the translator library: it is opened once per run; each way it can
// fail is reported once per run and leaves the statements unchanged (then taken
// as calls of a macro EXEC, so the run fails).
#include <gtest/gtest.h>

#include "ExecRun.h"
#include "PreprocessorRun.h"
#include "preprocessor/ExecHandler/ExecCicsHandler.h"

#include <cstdlib>

using namespace exectest;

namespace {

// Two statements, so that a report made once per run can be told from one made per statement.
const char* const returnSource = "         EXEC CICS RETURN\n         EXEC CICS RETURN\n         END\n";
const char* const notFound = "9000: CICS LIBRARY NOT FOUND IN FOLOWING PATH. ";
const char* const unsetHome = "$STONEGATE_HOME/lib/libquarn.so (STONEGATE_HOME is not set)\n";
const std::string setHome = "TAVIXPP: EXEC CICS needs the translator: set STONEGATE_HOME to the directory whose lib/ "
                            "holds libquarn.so (the tavix home)\n";

struct ReachCase {
    const char* label;
    // Unset (nullopt) and set but empty are separate cases that must give the same report.
    std::optional<std::string> home;
    std::string script;          // the RETURN statement's line
    // When empty, the test checks instead that no 9000 report appears at all.
    std::string out;             // expected on standard output, once
    // An empty text is found in every string, so such a case checks nothing here.
    std::string err;             // expected on standard error
};

// Counts occurrences that do not overlap. The part must not be empty: the search moves on by its
// length and would stay in place for ever.
std::size_t countOf(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// HomeNowhere ends in a slash, and the reported path must still have a single one before "lib".
// LibraryWithoutEntry is reported like a missing library, but standard error must also name the
// absent function. TranslatorCannotServe does reach the library, which answers -1, so no path is
// reported.
const std::vector<ReachCase> reachCases = {
    {"HomeUnset", std::nullopt, "", std::string(notFound) + unsetHome + setHome, ""},
    {"HomeEmpty", std::string(""), "", std::string(notFound) + unsetHome + setHome, ""},
    {"HomeNowhere", std::string("/nonexistent/home/"), "",
     std::string(notFound) + "/nonexistent/home/lib/libquarn.so\n" + setHome, ""},
    {"LibraryWithoutEntry", translatorHome("noentry"), "",
     std::string(notFound) + translatorHome("noentry") + "/lib/libquarn.so\n" + setHome, "quarn_translate"},
    {"TranslatorCannotServe", translatorHome("scripted"), scriptLine("EXEC CICS RETURN;", "-1 0 0 0 0 0"), "", ""},
};

class TranslatorReach : public testing::TestWithParam<ReachCase> {};

} // namespace

TEST_P(TranslatorReach, StatementsStayAndRunFails)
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
    // Comparing the start of the output fixes the order: first the announcement, then at once the
    // report. The counts below then rule out a second report.
    EXPECT_EQ(result.run.out.substr(0, announced.size() + reach.out.size()), announced + reach.out) << result.run.out;
    if (reach.out.empty()) {
        EXPECT_EQ(result.run.out.find("9000"), std::string::npos) << result.run.out;
    } else {
        EXPECT_EQ(countOf(result.run.out, notFound), 1u) << result.run.out;
        EXPECT_EQ(countOf(result.run.out, setHome), 1u) << result.run.out;
    }
    EXPECT_NE(result.run.err.find(reach.err), std::string::npos) << result.run.err;
    // Unchanged: each statement is taken as a macro call of EXEC.
    EXPECT_EQ(countOf(result.run.err, "MACRO NOT FOUND - [EXEC]"), 2u) << result.run.err;
    EXPECT_NE(result.run.err.find(pretest::failLine(-1, result.input)), std::string::npos) << result.run.err;
    EXPECT_TRUE(result.asmi.empty());
}

INSTANTIATE_TEST_SUITE_P(Failures, TranslatorReach, testing::ValuesIn(reachCases),
                         [](const testing::TestParamInfo<ReachCase>& info) { return info.param.label; });

// Five statements are translated in one run; the five address constants prove that each was
// served, so a single load cannot come from statements being skipped.
TEST(TranslatorReachOnce, LibraryIsLoadedOncePerRun)
{
    tavix::test::TempDir dir;
    std::string source = "PGM      DFHEIENT\n";
    for (int i = 0; i < 5; ++i) {
        source += "         EXEC CICS RETURN\n";
    }
    // One script line is enough for all five, because the scripted translator reads the script
    // from its start at each call.
    const CicsRun result = runCics(dir, source + "         END   PGM\n",
                                   scripted({scriptLine("EXEC CICS RETURN;", "0 0x0E08 0 0 0 0")}));
    ASSERT_EQ(result.run.status, 0) << result.run.err;
    EXPECT_EQ(countOf(result.asmi, "=V(TAVIX_EXEC_CICS)"), 5u) << result.asmi;
    // The library records a load in the constructor of a static object, which runs when the
    // library is loaded and not at each translation.
    EXPECT_EQ(result.translatorLoads, 1);
}

TEST(TranslatorReachLabels, UntranslatableStatementUsesUpItsCallLabel)
{
    ::unsetenv("STONEGATE_HOME");
    tavix::preprocessor::ExecCicsHandler handler;
    // With no home set the not-found report goes to standard output; it is caught here and dropped
    // to keep it out of the test log.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(handler.interpret("", "EXEC", "CICS RETURN").empty());
    EXPECT_TRUE(handler.interpret("", "EXEC", "CICS RETURN").empty());
    testing::internal::GetCapturedStdout();
    // The number has moved on to 2 although both calls returned nothing, so a failure must advance
    // the counter just as a translation does.
    EXPECT_EQ(handler.getUniqLabel(), "TVXCICS#2");
}
