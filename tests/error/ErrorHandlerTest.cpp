// The error handler: push, report, print, assert.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "assembler/AST/ASMNode.h"
#include "error/TavixErrorHandler.h"
#include "support/ChildProcess.h"

using namespace tavix;
using namespace tavix::assembler;

namespace {

// Captures standard error only while report() runs, so a test can compare the exact text.
// GoogleTest allows one standard error capture at a time, so don't call this while another is
// open. The entries stay in the handler, so a test may call it repeatedly.
std::string reportOf(TavixErrorHandler& h) {
    testing::internal::CaptureStderr();
    h.report();
    return testing::internal::GetCapturedStderr();
}

using test::ChildResult;
using test::runInChild;

// A node of the assembler's tree, as the later syntax tree makes them.
class StatementNode : public ASMNode {
public:
    // Only the line varies between tests. The file name and columns given here don't appear in any
    // expected report line; a source name is printed only after setSourceName.
    explicit StatementNode(uint32_t line) : ASMNode("prog.asmi", line, 1, 10) {}
};

} // namespace

// ---- report ----

TEST(ErrorHandler, EmptyReportPrintsNothing) {
    TavixErrorHandler h;
    EXPECT_EQ(reportOf(h), "");
    EXPECT_FALSE(h.hasOccuredSevere());
    EXPECT_FALSE(h.hasOccuredError());
    EXPECT_FALSE(h.hasOccuredWarning());
}

// An entry tied to a node puts the line number first and ends right after the message. The
// enumerator is printed as its four-digit number, here 2005, and the detail fills the message's
// placeholder.
TEST(ErrorHandler, NodeEntryFormat) {
    TavixErrorHandler h;
    StatementNode node(12);
    h.pushError(CODEGEN_SYMBOL_NOT_FOUND, &node, "LABEL1");
    EXPECT_EQ(reportOf(h), "line 12: TAVIXE2005 [E] SYMBOL NOT FOUND. LABEL1\n");
}

TEST(ErrorHandler, NodeOnLine7BeginsWithItsLine) {
    TavixErrorHandler h;
    ASMNode node("x.asmi", 7, 3, 4);
    h.pushSevere(CODEGEN_NOT_SUPPORTED_INSTRUCTION, &node, "XYZ");
    const std::string out = reportOf(h);
    // rfind with start position 0 can match only at the beginning, so this is a prefix test. It
    // fails if anything, even a source name, comes before the line number.
    EXPECT_EQ(out.rfind("line 7: TAVIXE", 0), 0u) << out;
    EXPECT_EQ(out, "line 7: TAVIXE2000 [S] NOT SUPPORTED INSTRUCTION. XYZ\n");
}

// Entries tied to a location name the source set when they were pushed; entries
// with a location text, and entries pushed before any source, stay as they were.
TEST(ErrorHandler, NodeEntriesNameTheSourceTheyWerePushedFor) {
    // The source name is fixed when an entry is pushed, not when it is reported. The same node is
    // pushed three times: BEFORE gets no prefix, A1 keeps /src/A.asmi although the name changes
    // later, and B1 gets B.asmi. Looking the name up in report() would label all three B.asmi.
    TavixErrorHandler h;
    StatementNode node(4);
    h.pushError(CODEGEN_SYMBOL_NOT_FOUND, &node, "BEFORE");
    h.setSourceName("/src/A.asmi");
    h.pushError(CODEGEN_SYMBOL_NOT_FOUND, &node, "A1");
    h.pushError(CODEGEN_SYMBOL_NOT_FOUND, std::string("AT 9"), "TEXT");
    h.setSourceName("B.asmi");
    h.pushError(CODEGEN_SYMBOL_NOT_FOUND, &node, "B1");
    EXPECT_EQ(reportOf(h), "line 4: TAVIXE2005 [E] SYMBOL NOT FOUND. BEFORE\n"
                           "/src/A.asmi: line 4: TAVIXE2005 [E] SYMBOL NOT FOUND. A1\n"
                           "TAVIXE2005 [E] SYMBOL NOT FOUND. TEXT AT 9\n"
                           "B.asmi: line 4: TAVIXE2005 [E] SYMBOL NOT FOUND. B1\n");
}

TEST(ErrorHandler, LocationEntryFormat) {
    TavixErrorHandler h;
    const std::string name = "MYMAC";
    // A string in second position selects the location format: no line prefix, and the location
    // follows the message after one space. The macro name comes after it in the call but lands
    // inside the message's brackets.
    h.pushWarning(MACRO_NOT_FOUND, std::string("file.asm:3"), name);
    EXPECT_EQ(reportOf(h), "TAVIXE1004 [W] MACRO NOT FOUND - [MYMAC] file.asm:3\n");
}

TEST(ErrorHandler, LocationAsCStringAndEmptyLocation) {
    TavixErrorHandler h;
    const char* loc = "src.asm:9";
    h.pushError(COPYBOOK_NOT_FOUND, loc, "BOOK");
    // An empty location still gets its separating space, so the expected line ends in a blank
    // before the newline. Trimming that blank in the handler would break this test and the null
    // node test below.
    h.pushError(COPYBOOK_NOT_FOUND, "", "BOOK2");
    EXPECT_EQ(reportOf(h), "TAVIXE1005 [E] COPYBOOK NOT FOUND - [BOOK] src.asm:9\n"
                           "TAVIXE1005 [E] COPYBOOK NOT FOUND - [BOOK2] \n");
}

TEST(ErrorHandler, NullNodePushUsesLocationFormatWithEmptyLocation) {
    TavixErrorHandler h;
    // A bare nullptr and a typed null node pointer must both be accepted and give the same result.
    // With no line to print, the entry falls back to the location format with empty text, hence
    // the trailing space in both expected lines.
    h.pushError(CODEGEN_SYMBOL_NOT_FOUND, nullptr, "X");
    const ASMNode* none = nullptr;
    h.pushWarning(CODEGEN_SYMBOL_NOT_FOUND, none, "Y");
    EXPECT_EQ(reportOf(h), "TAVIXE2005 [E] SYMBOL NOT FOUND. X \n"
                           "TAVIXE2005 [W] SYMBOL NOT FOUND. Y \n");
}

// Pushes are interleaved on purpose. The report groups entries by severity, errors first, then
// severe, then warnings, and keeps push order inside each group: E1 comes before E2, although S1
// was pushed earlier than both. This print order differs from the numeric order of the severity
// enumerators, where severe is 0 and error is 1.
TEST(ErrorHandler, ReportOrderIsErrorsThenSevereThenWarnings) {
    TavixErrorHandler h;
    StatementNode n1(1), n2(2), n3(3), n4(4), n5(5);
    h.pushWarning(CODEGEN_SYMBOL_NOT_FOUND, &n1, "W1");
    h.pushSevere(CODEGEN_SYMBOL_NOT_FOUND, &n2, "S1");
    h.pushError(CODEGEN_SYMBOL_NOT_FOUND, &n3, "E1");
    h.pushWarning(CODEGEN_SYMBOL_NOT_FOUND, std::string("loc"), "W2");
    h.pushError(CODEGEN_SYMBOL_NOT_FOUND, &n4, "E2");
    h.pushSevere(CODEGEN_SYMBOL_NOT_FOUND, &n5, "S2");
    EXPECT_EQ(reportOf(h), "line 3: TAVIXE2005 [E] SYMBOL NOT FOUND. E1\n"
                           "line 4: TAVIXE2005 [E] SYMBOL NOT FOUND. E2\n"
                           "line 2: TAVIXE2005 [S] SYMBOL NOT FOUND. S1\n"
                           "line 5: TAVIXE2005 [S] SYMBOL NOT FOUND. S2\n"
                           "line 1: TAVIXE2005 [W] SYMBOL NOT FOUND. W1\n"
                           "TAVIXE2005 [W] SYMBOL NOT FOUND. W2 loc\n");
}

TEST(ErrorHandler, WarningThenErrorPrintsErrorFirst) {
    TavixErrorHandler h;
    // Neither message takes a detail, so the location is the last argument of each push.
    h.pushWarning(VM_IO_DSORG_NOT_FOUND, std::string("w"));
    h.pushError(VM_IO_RECFM_NOT_FOUND, std::string("e"));
    EXPECT_EQ(reportOf(h), "TAVIXE4002 [E] RECFM NOT FOUND e\n"
                           "TAVIXE4001 [W] DSORG NOT FOUND w\n");
}

TEST(ErrorHandler, ReportTwiceRepeatsAndKeepsQueries) {
    TavixErrorHandler h;
    StatementNode node(8);
    h.pushError(CODEGEN_SYMBOL_DUPLICATED, &node, "A");
    const std::string once = "line 8: TAVIXE2016 [E] SYMBOL ALREADY DEFINED. A\n";
    // Reporting doesn't consume the entries: a second call prints the same line and
    // hasOccuredError stays true. A warning pushed afterwards joins the old error in the next
    // report instead of replacing it.
    EXPECT_EQ(reportOf(h), once);
    EXPECT_EQ(reportOf(h), once);
    EXPECT_TRUE(h.hasOccuredError());
    h.pushWarning(CODEGEN_SYMBOL_DUPLICATED, &node, "B");
    EXPECT_EQ(reportOf(h), once + "line 8: TAVIXE2016 [W] SYMBOL ALREADY DEFINED. B\n");
}

TEST(ErrorHandler, QueriesFollowPushes) {
    TavixErrorHandler h;
    h.pushWarning(PARSER_UNKNOWN_TOKEN, nullptr, "t");
    EXPECT_TRUE(h.hasOccuredWarning());
    EXPECT_FALSE(h.hasOccuredError());
    EXPECT_FALSE(h.hasOccuredSevere());
    // Each query looks at its own severity only, so a severe entry leaves hasOccuredError false. A
    // caller that wants to know whether anything failed has to ask both, as failedSoFar does in
    // the fuzz harness.
    h.pushSevere(PARSER_UNKNOWN_TOKEN, nullptr, "t");
    EXPECT_TRUE(h.hasOccuredSevere());
    EXPECT_FALSE(h.hasOccuredError());
    h.pushError(PARSER_UNKNOWN_TOKEN, std::string("l"), "t");
    EXPECT_TRUE(h.hasOccuredError());
}

TEST(ErrorHandler, LongMessageIsCutAt511) {
    TavixErrorHandler h;
    const std::string detail(600, 'a');
    h.pushError(PARSER_INPUT_FILE_NOT_FOUND, std::string("here"), detail);
    // The limit covers the formatted message alone. The fixed text takes 22 characters, so 489 of
    // the 600 letters survive. The code prefix, the line number and the location are added outside
    // the limit, which is why " here" is still printed after the cut.
    const std::string text = ("INPUT FILE NOT FOUND. " + detail).substr(0, 511);
    ASSERT_EQ(text.size(), 511u);
    EXPECT_EQ(reportOf(h), "TAVIXE1001 [E] " + text + " here\n");

    StatementNode node(3);
    TavixErrorHandler h2;
    h2.pushError(PARSER_INPUT_FILE_NOT_FOUND, &node, detail);
    EXPECT_EQ(reportOf(h2), "line 3: TAVIXE1001 [E] " + text + "\n");
}

TEST(ErrorHandler, MessageWithoutPlaceholders) {
    TavixErrorHandler h;
    StatementNode node(4);
    h.pushError(CODEGEN_INVALID_LENGTH_MODIFIER, &node);
    EXPECT_EQ(reportOf(h), "line 4: TAVIXE2021 [E] LENGTH MODIFIER MUST BE POSITIVE VALUE.\n");
}

TEST(ErrorHandler, NumericPlaceholders) {
    TavixErrorHandler h;
    // Arguments fill placeholders from left to right whatever their C++ type: a string_view, then
    // two ints, one of them negative. The next two pushes do the same with an unsigned and a long
    // long value.
    h.pushError(VM_IO_PUT_ERROR, std::string("io"), std::string_view("SYSUT1"), 3, -22);
    h.pushError(VM_OUT_OF_MEMORY, std::string("vm"), 1024u);
    h.pushError(VM_SVC27_ERROR, std::string("q"), "OPEN", 16LL);
    EXPECT_EQ(reportOf(h),
              "TAVIXE4009 [E] vexa_batch_write() ERROR. DDNAME(SYSUT1), HANDLE(3), ERRCODE(-22) io\n"
              "TAVIXE3014 [E] TAVIX VM LAUNCH FAILED. AT LEAST 1024MB OF MEMORY SHOULD BE AVAILABLE TO LANUNCH TAVIX VM. vm\n"
              "TAVIXE3020 [E] SVC27: QUIL_ERROR, OPEN. ERROR_CODE: 16 q\n");
}

TEST(ErrorHandler, CodeOutsideTheTableIsNotReadPastTheTable) {
    TavixErrorHandler h;
    // An unknown code prints number 0 and a fixed text that shows the raw enumerator value, and
    // the caller's detail is dropped. NUM_OF_ERRORS, which is 83, counts as unknown too, so a
    // lookup has to reject it along with larger values.
    h.pushError(static_cast<TavixErrorCode>(200), std::string("loc"), "ignored");
    h.pushError(NUM_OF_ERRORS, std::string("loc"));
    EXPECT_EQ(reportOf(h), "TAVIXE0 [E] UNKNOWN ERROR CODE. 200 loc\n"
                           "TAVIXE0 [E] UNKNOWN ERROR CODE. 83 loc\n");
}

// ---- argument safety (change 2) ----

TEST(ErrorHandler, MissingArgumentsPrintEmptyOrZero) {
    TavixErrorHandler h;
    // Placeholders without an argument print as empty text or 0. In the second push 13 fills the
    // SVC number and leaves DDNAME empty. In the third, the two blanks before L are the message's
    // own trailing space and the location separator.
    h.pushError(VM_IO_VEXA_ERROR_FMT2, std::string("L"));
    h.pushError(VM_IO_DD_NOT_FOUND, std::string("L"), 13);
    h.pushError(CODEGEN_SYMBOL_NOT_FOUND, std::string("L"));
    EXPECT_EQ(reportOf(h), "TAVIXE4006 [E] VEXA ERROR IN SVC 0. VEXA(), DDNAME(), DSNAME(), ERRCODE(0) L\n"
                           "TAVIXE4005 [E] DD NOT FOUND IN SVC 13. DDNAME() L\n"
                           "TAVIXE2005 [E] SYMBOL NOT FOUND.  L\n");
}

TEST(ErrorHandler, ExtraArgumentsAreIgnored) {
    TavixErrorHandler h;
    // Surplus arguments are dropped whatever their type: the first message has one placeholder and
    // uses only "A", the second has none.
    h.pushError(CODEGEN_SYMBOL_NOT_FOUND, nullptr, "A", "B", 3, std::string("C"));
    h.pushError(VM_IO_DSORG_NOT_FOUND, nullptr, "unused", 42);
    EXPECT_EQ(reportOf(h), "TAVIXE2005 [E] SYMBOL NOT FOUND. A \n"
                           "TAVIXE4001 [E] DSORG NOT FOUND \n");
}

TEST(ErrorHandler, TypeMismatchPrintsTheValue) {
    TavixErrorHandler h;
    const char* nullText = nullptr;
    h.pushError(VM_IO_DD_NOT_FOUND, nullptr, "19", 5);  // text for %d, number for %s
    // A null C string prints as (null) instead of being read. The two pushes after it show that a
    // char keeps its letter while a bool prints as a number.
    h.pushError(CODEGEN_SYMBOL_NOT_FOUND, nullptr, nullText);
    h.pushError(CODEGEN_SYMBOL_NOT_FOUND, nullptr, 'Q');
    h.pushError(CODEGEN_SYMBOL_NOT_FOUND, nullptr, true);
    EXPECT_EQ(reportOf(h), "TAVIXE4005 [E] DD NOT FOUND IN SVC 19. DDNAME(5) \n"
                           "TAVIXE2005 [E] SYMBOL NOT FOUND. (null) \n"
                           "TAVIXE2005 [E] SYMBOL NOT FOUND. Q \n"
                           "TAVIXE2005 [E] SYMBOL NOT FOUND. 1 \n");
}

// ---- printError ----

TEST(ErrorHandler, PrintErrorWithoutCountPrintsOneLine) {
    TavixErrorHandler h;
    testing::internal::CaptureStdout();
    // The last argument is the instruction count, not a message value, and 0 suppresses the count
    // line. Unlike a report, this output goes to standard output and shows the number without the
    // TAVIXE prefix.
    h.printError(VM_OPCODE_NOT_SUPPORTED, "X'B2'", 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "3004: OPCODE NOT SUPPORTED. X'B2'\n");
}

TEST(ErrorHandler, PrintErrorWithCountPrintsCountLine) {
    TavixErrorHandler h;
    const uint64_t count = 12;
    testing::internal::CaptureStdout();
    h.printError(VM_OPCODE_NOT_SUPPORTED, "X'B2'", count);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "3004: OPCODE NOT SUPPORTED. X'B2'\nEXECUTED INSTRUCTION COUNT = [12]\n");
}

TEST(ErrorHandler, PrintErrorCountIsUnsigned64AndLast) {
    TavixErrorHandler h;
    testing::internal::CaptureStdout();
    // The last argument is taken as the count even when the message still has open placeholders.
    // In the third call 19 fills the SVC number and 0 is the count, so DDNAME stays empty.
    // UINT64_MAX would come out as -1 if the count were handled as signed.
    h.printError(VM_SHOWCB_ERROR, UINT64_MAX);           // no placeholders: only the count
    h.printError(VM_FIELD_NOT_SUPPORTED, 7, 5u);          // %d, then the count
    h.printError(VM_IO_DD_NOT_FOUND, 19, 0);              // missing DDNAME
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "3019: SHOWCB: VSAM DATASET IS NOT OPENED.\n"
              "EXECUTED INSTRUCTION COUNT = [18446744073709551615]\n"
              "3016: SVC40: FIELDS NOT SUPPORTED. 7\n"
              "EXECUTED INSTRUCTION COUNT = [5]\n"
              "4005: DD NOT FOUND IN SVC 19. DDNAME()\n");
}

TEST(ErrorHandler, PrintErrorStoresNothing) {
    TavixErrorHandler h;
    testing::internal::CaptureStdout();
    h.printError(VM_NULL_PARAM, 0);
    // The text is discarded, but the call is needed to end the capture; a later CaptureStdout in
    // this process would fail while this one is open.
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(h.hasOccuredError());
    EXPECT_EQ(reportOf(h), "");
}

// ---- assertNow ----

TEST(ErrorHandlerDeathTest, AssertNowExitsWithStatus255) {
    TavixErrorHandler h;
    // assertNow ends the process, so EXPECT_EXIT runs it in a child. Its arguments are the code,
    // the exit status, any message values, and last the instruction count.
    EXPECT_EXIT(h.assertNow(CODEGEN_INVALID_LENGTH_MODIFIER, 255, 0), testing::ExitedWithCode(255), "");
}

TEST(ErrorHandlerDeathTest, AssertNowWith999GivesParent231) {
    TavixErrorHandler h;
    const std::string path = "/no/such/file.asmi";
    // The parent sees only the low eight bits of an exit status: 999 - 3 * 256 = 231.
    EXPECT_EXIT(h.assertNow(PARSER_INPUT_FILE_NOT_FOUND, 999, path, 0), testing::ExitedWithCode(231), "");
}

TEST(ErrorHandler, AssertNowPrintsFatalLineAndCount) {
    const ChildResult r = runInChild([] {
        TavixErrorHandler h;
        // The count of 0 again means no count line. The run below passes 5 and gets one.
        h.assertNow(PARSER_INPUT_FILE_NOT_FOUND, 999, std::string("/x/y.asmi"), 0);
    });
    EXPECT_EQ(r.status, 231);
    EXPECT_EQ(r.output, "[ASSERT] TAVIXE1001: INPUT FILE NOT FOUND. /x/y.asmi\n");

    const ChildResult r2 = runInChild([] {
        TavixErrorHandler h;
        h.assertNow(VM_OPCODE_NOT_SUPPORTED, 255, "X'B2'", uint64_t{5});
    });
    EXPECT_EQ(r2.status, 255);
    EXPECT_EQ(r2.output, "[ASSERT] TAVIXE3004: OPCODE NOT SUPPORTED. X'B2'\nEXECUTED INSTRUCTION COUNT = [5]\n");
}

// Change 1: the entries stored before the assert are reported before the fatal line.
TEST(ErrorHandler, AssertNowReportsStoredEntriesFirst) {
    const ChildResult r = runInChild([] {
        TavixErrorHandler h;
        StatementNode node(21);
        std::printf("before\n"); // buffered output written before the assert stays first
        h.pushWarning(CODEGEN_SYMBOL_NOT_FOUND, &node, "W");
        h.pushError(CODEGEN_EXPRESSION_INVALID, std::string("loc"), "E");
        // The warning was pushed first, yet the error is expected ahead of it, because the stored
        // entries come out in the normal report order. The child's output holds both streams, so
        // the test also fixes how buffered standard output and the report interleave.
        h.assertNow(CODEGEN_INVALID_LENGTH_MODIFIER, 255, 0);
    });
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.output, "before\n"
                        "TAVIXE2002 [E] OPERAND HAVE INVALID EXPRESSION. E loc\n"
                        "line 21: TAVIXE2005 [W] SYMBOL NOT FOUND. W\n"
                        "[ASSERT] TAVIXE2021: LENGTH MODIFIER MUST BE POSITIVE VALUE.\n");
}

TEST(ErrorHandlerDeathTest, AssertNowReportGoesToStandardError) {
    TavixErrorHandler h;
    h.pushSevere(CODEGEN_UNNAMED_SECTION, std::string("s.asm:1"), "CSECT");
    // The pattern is matched against the child's standard error, so a match shows which stream the
    // report used. It is a regular expression, hence the escaped brackets and dots.
    EXPECT_EXIT(h.assertNow(VM_NULL_PARAM, 255, 0), testing::ExitedWithCode(255),
                "TAVIXE2004 \\[S\\] CONTROL SECTION MUST HAVE A NAME IN TAVIX\\. CSECT s\\.asm:1");
}

// ---- entries ----

TEST(ErrorEntry, Constructors) {
    ASMNode node("f", 2, 3, 4);
    const TavixErrorEntry a(TavixErrorEntry::TAVIX_SEV_ERROR, &node, 2005, "text");
    // The entry returns the same address it was given, so it refers to the caller's node instead
    // of holding a copy. Each constructor leaves the other kind of position unset: no location
    // text here, a null node for the second entry.
    EXPECT_EQ(a.getTargetNode(), &node);
    EXPECT_EQ(a.getLocInfo(), "");
    EXPECT_EQ(a.getErrorNum(), 2005);
    EXPECT_EQ(a.getErrorStr(), "text");
    EXPECT_EQ(a.getSeverity(), TavixErrorEntry::TAVIX_SEV_ERROR);

    const TavixErrorEntry b(TavixErrorEntry::TAVIX_SEV_WARN, std::string("here"), 1004, "t2");
    EXPECT_EQ(b.getTargetNode(), nullptr);
    EXPECT_EQ(b.getLocInfo(), "here");

    EXPECT_STREQ(TavixErrorEntry::severityMark(TavixErrorEntry::TAVIX_SEV_SEVERE), "[S]");
    EXPECT_STREQ(TavixErrorEntry::severityMark(TavixErrorEntry::TAVIX_SEV_ERROR), "[E]");
    EXPECT_STREQ(TavixErrorEntry::severityMark(TavixErrorEntry::TAVIX_SEV_WARN), "[W]");
    EXPECT_EQ(static_cast<int>(TavixErrorEntry::TAVIX_SEV_SEVERE), 0);
    EXPECT_EQ(static_cast<int>(TavixErrorEntry::TAVIX_SEV_ERROR), 1);
    EXPECT_EQ(static_cast<int>(TavixErrorEntry::TAVIX_SEV_WARN), 2);

    testing::internal::CaptureStderr();
    // The same method picks the format from what the entry holds: the node gives a line prefix,
    // the text a trailing location.
    a.tavixErrorReport();
    b.tavixErrorReport();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "line 2: TAVIXE2005 [E] text\nTAVIXE1004 [W] t2 here\n");
}

// Change 3: a bad severity ends the process in order with status 255.
TEST(ErrorEntryDeathTest, InvalidSeverityExits255) {
    // Building the entry with severity 7 succeeds in the parent process; only reporting it ends
    // the child.
    const TavixErrorEntry bad(static_cast<TavixErrorEntry::TavixErrorSeverity>(7), std::string("x"), 1, "t");
    EXPECT_EXIT(bad.tavixErrorReport(), testing::ExitedWithCode(255), "invalid Severity used");
}

// ---- the process-wide handler ----

TEST(ErrorHandlerSingleton, SameInstanceEveryCall) {
    // Other tests here build local handlers, so their entries can't leak into one another through
    // this shared instance.
    TavixErrorHandler* a = TavixErrorHandler::getErrorHandler();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, TavixErrorHandler::getErrorHandler());
}
