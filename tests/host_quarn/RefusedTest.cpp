// Refused statements: each gives its own positive code, never -1.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/quarn/QuarnCommandTable.h"
#include "host/quarn/QuarnStatus.h"
#include "host/quarn/quarn.h"

namespace {

using quarn::QuarnStatus;

// Feeds the translator statements it must refuse and checks both the code it returns and the
// record it leaves. A table pairs each statement with its expected status, and one loop runs them
// all. Separate tests cover the limit on conditions, which is reached by building a statement from
// the condition table, the names left in the record after a refusal, and null pointers for the
// text or the record.
struct Refused {
    std::string statement;
    QuarnStatus status;
};

// Some rows differ from an accepted form by one detail. A doubled quote stays inside its literal,
// so 'IT''S is still open at the end. The quote in L'REC opens no literal, so that row fails on
// the kind of argument and not on its quotes. READ returns its LENGTH and needs a field to write
// to, which 80 is not, whereas LINK accepts LENGTH(100). The row of 65 letters is one over the
// longest argument accepted.
const std::vector<Refused> kRefused = {
    {"CICS RETURN;", QuarnStatus::NotExecCics},
    {"EXEC SQL SELECT;", QuarnStatus::NotExecCics},
    {"EXEC CICS (X) RETURN;", QuarnStatus::NotExecCics},
    {"EXEC CICS RETURN", QuarnStatus::MissingSemicolon},
    {"EXEC CICS RETURN; X", QuarnStatus::MissingSemicolon},
    {"EXEC CICS;", QuarnStatus::UnknownCommand},
    {"EXEC CICS FOO PROGRAM(A);", QuarnStatus::UnknownCommand},
    {"EXEC CICS READQ QUEUE('Q');", QuarnStatus::UnknownCommand},
    {"EXEC CICS LINK PROGRAM('A') BOGUS(1);", QuarnStatus::UnknownOption},
    {"EXEC CICS HANDLE CONDITION NOTANY(X);", QuarnStatus::UnknownOption},
    {"EXEC CICS RETURN 'T1';", QuarnStatus::UnknownOption},
    {"EXEC CICS LINK PROGRAM('A') PROGRAM('B');", QuarnStatus::DuplicateOption},
    {"EXEC CICS HANDLE CONDITION NOTFND(A) NOTFND(B);", QuarnStatus::DuplicateOption},
    {"EXEC CICS LINK PROGRAM('A') RESP(R) RESP(S);", QuarnStatus::DuplicateOption},
    {"EXEC CICS LINK PROGRAM;", QuarnStatus::MissingArgument},
    {"EXEC CICS LINK PROGRAM( );", QuarnStatus::MissingArgument},
    {"EXEC CICS RETURN RESP;", QuarnStatus::MissingArgument},
    {"EXEC CICS SYNCPOINT ROLLBACK(X);", QuarnStatus::UnexpectedArgument},
    {"EXEC CICS IGNORE CONDITION NOTFND(X);", QuarnStatus::UnexpectedArgument},
    {"EXEC CICS LINK PROGRAM(('A');", QuarnStatus::UnbalancedParentheses},
    {"EXEC CICS LINK PROGRAM('A';", QuarnStatus::UnbalancedParentheses},
    {"EXEC CICS LINK PROGRAM(A));", QuarnStatus::UnbalancedParentheses},
    {"EXEC CICS LINK PROGRAM('A);", QuarnStatus::UnbalancedQuotes},
    {"EXEC CICS SEND FROM('IT''S);", QuarnStatus::UnbalancedQuotes},
    {"EXEC CICS SEND FROM(" + std::string(65, 'A') + ");", QuarnStatus::ArgumentTooLong},
    {"EXEC CICS READ FILE('F') INTO(100);", QuarnStatus::ArgumentNotAllowed},
    {"EXEC CICS READ FILE('F') SET('P');", QuarnStatus::ArgumentNotAllowed},
    {"EXEC CICS READ FILE('F') LENGTH(80);", QuarnStatus::ArgumentNotAllowed},
    {"EXEC CICS READ FILE('F') LENGTH(L'REC);", QuarnStatus::ArgumentNotAllowed},
    {"EXEC CICS LINK PROGRAM(12);", QuarnStatus::ArgumentNotAllowed},
    {"EXEC CICS LINK PROGRAM('A') LENGTH('10');", QuarnStatus::ArgumentNotAllowed},
    {"EXEC CICS HANDLE CONDITION NOTFND(100);", QuarnStatus::ArgumentNotAllowed},
    {"EXEC CICS HANDLE ABEND LABEL('X');", QuarnStatus::ArgumentNotAllowed},
    {"EXEC CICS ADDRESS EIB(X'10');", QuarnStatus::ArgumentNotAllowed},
};

TEST(QuarnRefused, GivesTheCodeOfTheFault) {
    for (const Refused& r : kRefused) {
        SCOPED_TRACE(r.statement);
        quarn_result_t result;
        EXPECT_EQ(quarn_translate(r.statement.c_str(), &result, 4, 0, 0), static_cast<int>(r.status));
    }
}

// Each condition of HANDLE CONDITION takes two slots below RESP's slot 93.
TEST(QuarnRefused, HandleConditionTakesAtMostFortySixConditions) {
    std::string statement = "EXEC CICS HANDLE CONDITION";
    // Uses the first 46 names of the condition table with the labels L0 to L45, so no name is
    // repeated and the duplicate check cannot answer first.
    for (int n = 0; n < quarn::kMaxHandlePairs; ++n)
        statement += " " + std::string(quarn::kQuarnConditions[n].name) + "(L" + std::to_string(n) + ")";
    quarn_result_t result;
    // The ending is added to a temporary; statement itself stays without a semicolon, so that one
    // more condition can be appended below.
    ASSERT_EQ(quarn_translate((statement + " RESP(R) RESP2(R2);").c_str(), &result, 4, 0, 0), 0);
    // The count is the highest slot in use plus one: RESP2 in slot 95 gives 96, although slots 92
    // and 94 lie unused between.
    EXPECT_EQ(result.argnum, 96);
    // The last pair has index 45, so its number is in slot 90 and its label in slot 91.
    EXPECT_EQ(result.args[91].argvaltype, QUARN_ARGVALTYPE_LABEL);
    EXPECT_EQ(result.args[92].argvaltype, QUARN_ARGVALTYPE_NOTHING);
    EXPECT_EQ(result.args[93].argvaltype, QUARN_ARGVALTYPE_EIB);
    EXPECT_EQ(result.args[95].argvaltype, QUARN_ARGVALTYPE_EIB);

    // The 47th condition, at index 46. The condition table must be longer than kMaxHandlePairs for
    // this index to be valid.
    statement += " " + std::string(quarn::kQuarnConditions[quarn::kMaxHandlePairs].name) + "(LAST);";
    EXPECT_EQ(quarn_translate(statement.c_str(), &result, 4, 0, 0),
              static_cast<int>(QuarnStatus::TooManyConditions));
}

// The record of a refused statement names the command and the option at fault.
TEST(QuarnRefused, RecordNamesTheCommandAndTheOption) {
    // If no command was recognized as such, the words read so far are still reported, as with
    // READQ XX, and the option stays empty. A stray literal is reported with its quotes, and a
    // name of 70 letters is cut to QUARN_MAX_NAME.
    const struct {
        std::string statement;
        std::string command;
        std::string option;
    } cases[] = {
        {"EXEC CICS DELAY INTERVAL(10);", "DELAY", ""},
        {"EXEC CICS READQ XX QUEUE('Q');", "READQ XX", ""},
        {"EXEC CICS READQ QUEUE('Q');", "READQ", ""},
        {"EXEC CICS;", "", ""},
        {"EXEC CICS LINK PROGRAM('A') BOGUS(1);", "LINK", "BOGUS"},
        {"EXEC CICS READQ TS QUEUE('Q') INTO(A) QUEUE('R');", "READQ TS", "QUEUE"},
        {"EXEC CICS READ FILE('F') INTO(100);", "READ", "INTO"},
        {"EXEC CICS LINK PROGRAM( );", "LINK", "PROGRAM"},
        {"EXEC CICS RETURN 'T1';", "RETURN", "'T1'"},
        {"EXEC CICS HANDLE CONDITION NOTANY(X);", "HANDLE CONDITION", "NOTANY"},
        {"EXEC CICS LINK " + std::string(70, 'P') + "(1);", "LINK", std::string(QUARN_MAX_NAME, 'P')},
        {"EXEC SQL SELECT;", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        quarn_result_t result;
        // Fatal, because the two names have this meaning only after a refusal; in an accepted
        // record the same places hold arguments by slot.
        ASSERT_GT(quarn_translate(c.statement.c_str(), &result, 4, 0, 0), 0);
        // A refusal uses exactly two entries, the command and then the option, even when one or
        // both are empty. The function code and argument flags stay 0, so nothing of a
        // half-translated statement shows.
        EXPECT_EQ(result.argnum, 2);
        EXPECT_EQ(result.fn, 0);
        EXPECT_EQ(result.optargflag, 0u);
        EXPECT_EQ(std::string(result.args[0].name), c.command);
        EXPECT_EQ(std::string(result.args[1].name), c.option);
    }
}

TEST(QuarnRefused, NoTextOrNoRecordIsRefused) {
    quarn_result_t result;
    EXPECT_EQ(quarn_translate(nullptr, &result, 4, 0, 0), static_cast<int>(QuarnStatus::NoStatement));
    // The statement is valid by itself, so only the missing record can cause the refusal.
    EXPECT_EQ(quarn_translate("EXEC CICS RETURN;", nullptr, 4, 0, 0), static_cast<int>(QuarnStatus::NoStatement));
}

} // namespace
