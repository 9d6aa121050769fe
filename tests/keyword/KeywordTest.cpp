// Instruction keyword table, InstructionType and operation token kinds.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ReferenceLists.h"
#include "assembler/ASTGenerator/ASMKeyword.h"
#include "assembler/ASTGenerator/TavixToken.h"
#include "common/InstructionType.h"

using namespace tavix;
using namespace keyword_test;

namespace {

// Turns one reference list into words, in list order and with duplicates kept, so that the counts
// below notice a word typed twice.
std::vector<std::string> split(const char* text) {
    std::string s(text);
    // With commas turned into blanks, the extraction below accepts any mix of commas, blanks and
    // line breaks, and empty entries vanish: "A,,B" gives two words.
    std::replace(s.begin(), s.end(), ',', ' ');
    std::istringstream in(s);
    std::vector<std::string> words;
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

// Byte-wise order (as unsigned bytes), independent of std::string's own comparison.
bool byteLess(const std::string& a, const std::string& b) {
    // A word that is the beginning of another comes first, and digits come before letters: CCW,
    // then CCW0; SAM24, then SAM31.
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
}

// Joins the lists in the order given and removes nothing. A word present in two lists stays twice
// and shows up in a later size or equality check.
std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> lists) {
    std::vector<std::string> all;
    for (const auto& l : lists) all.insert(all.end(), l.begin(), l.end());
    return all;
}

// The expected key sequence of a fresh ASMKeyword: 231 machine, 89 extended, 42 assembler and 2
// debug words, 364 together.
std::vector<std::string> partTableWords() {
    auto all = concat({split(kMachineInTable), split(kExtendedInTable), split(kAssemblerInTable),
                       split(kDebugInTable)});
    std::sort(all.begin(), all.end(), byteLess);
    return all;
}

// Takes the keys in the table's own iteration order without sorting them, so that the order itself
// can be tested.
std::vector<std::string> keysOf(const ASMKeyword& kw) {
    std::vector<std::string> keys;
    for (const auto& entry : kw.instructionWord) keys.push_back(entry.first);
    return keys;
}

// The machine mnemonics in InstructionType order: byte order, except the four runs of the
// list, each standing (in the list's order) at the place of its first member in byte order.
std::vector<std::string> partMachineOrder() {
    // Both machine lists are needed, 231 + 284 = 515 names, because a mnemonic without a table row
    // still has an InstructionType value.
    auto all = concat({split(kMachineInTable), split(kMachineNotInTable)});
    std::sort(all.begin(), all.end(), byteLess);
    // Each run is written in its enumeration order, not in byte order. By bytes the first one
    // would be ALGR, ALR, ALY.
    const std::vector<std::vector<std::string>> runs = {
        {"ALR", "ALY", "ALGR"}, {"CLGR", "CLGFR"}, {"DL", "DLR", "DLG", "DLGR"}, {"MSDR", "MSGF", "MSE"}};
    for (const auto& run : runs) {
        // Finds the smallest index of any member while the list is still whole. For the first run
        // that is the place of ALGR.
        size_t first = all.size();
        for (const auto& n : run) {
            first = std::min(first, static_cast<size_t>(std::find(all.begin(), all.end(), n) - all.begin()));
        }
        // Each name must be present, since erase needs a valid position. Members are removed only
        // at or behind `first`, so that index still marks the right place for the insertion.
        for (const auto& n : run) all.erase(std::find(all.begin(), all.end(), n));
        all.insert(all.begin() + static_cast<long>(first), run.begin(), run.end());
    }
    return all;
}

// name -> InstructionType and name -> token kind, by name through the generated enumerations.
struct NamedValue {
    // Points to a string literal made by #NAME or written in the table, so it stays valid for the
    // whole run.
    const char* name;
    int value;
};

// The .def files are expanded here with macros that ignore IN_TABLE, so names without a table row
// get an entry too. The two debug words are added by hand. The order of the rows does not matter,
// because the tests look values up by name.
const NamedValue kInstructionTypes[] = {
#define TAVIX_MACHINE_OP(NAME, IN_TABLE) {#NAME, I_INSTR_##NAME},
#define TAVIX_EXTENDED_OP(NAME, IN_TABLE) {#NAME, I_INSTR_##NAME},
#define TAVIX_ASSEMBLER_OP(NAME, IN_TABLE) {#NAME, I_INSTR_##NAME},
#include "common/AssemblerMnemonics.def"
#include "common/ExtendedMnemonics.def"
#include "common/MachineMnemonics.def"
#undef TAVIX_MACHINE_OP
#undef TAVIX_EXTENDED_OP
#undef TAVIX_ASSEMBLER_OP
    {"TVXDBGREG", I_INSTR_TVXDBGREG},
    {"TVXDBGMEM", I_INSTR_TVXDBGMEM},
};

// The same .def files expanded a second time, now to token kinds. This works only because the
// macros are undefined after the first table and defined anew here.
const NamedValue kTokenKinds[] = {
#define TAVIX_MACHINE_OP(NAME, IN_TABLE) {#NAME, TavixToken::NAME},
#define TAVIX_EXTENDED_OP(NAME, IN_TABLE) {#NAME, TavixToken::NAME},
#define TAVIX_ASSEMBLER_OP(NAME, IN_TABLE) {#NAME, TavixToken::NAME},
#include "common/AssemblerMnemonics.def"
#include "common/ExtendedMnemonics.def"
#include "common/MachineMnemonics.def"
#undef TAVIX_MACHINE_OP
#undef TAVIX_EXTENDED_OP
#undef TAVIX_ASSEMBLER_OP
    {"TVXDBGREG", TavixToken::TVXDBGREG},
    {"TVXDBGMEM", TavixToken::TVXDBGMEM},
};

// The array is taken by reference so that N is deduced and no length has to be kept in step. A
// name that occurs twice is reported and keeps its first value. EXPECT is used because ASSERT
// cannot stand in a function that returns a value.
template <size_t N>
std::map<std::string, int> toMap(const NamedValue (&values)[N]) {
    std::map<std::string, int> m;
    for (const auto& v : values) EXPECT_TRUE(m.emplace(v.name, v.value).second) << v.name;
    return m;
}

// Builds a new map on each call, so a test may add to its copy or index it without touching
// another test's data.
std::map<std::string, int> instructionTypesByName() { return toMap(kInstructionTypes); }
std::map<std::string, int> tokenKindsByName() { return toMap(kTokenKinds); }

// The %token lines written by OperationTokens.cmake (tests/keyword/CMakeLists.txt).
struct TokenLine {
    std::string name;
    int number;
};

// If the file cannot be opened the check fails but reading goes on and gives an empty list, so
// callers need an ASSERT before they rely on its contents.
std::vector<TokenLine> readTokenFile() {
    std::ifstream in(TAVIX_OPERATION_TOKENS_FILE);
    EXPECT_TRUE(in.good()) << TAVIX_OPERATION_TOKENS_FILE;
    std::vector<TokenLine> lines;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string decl, name;
        // Stays -1 when the line ends after the name, and becomes 0 when something other than a
        // number follows. Neither can equal the expected 258 or more, so such a line is found when
        // the numbers are compared.
        int number = -1;
        fields >> decl >> name >> number;
        EXPECT_EQ(decl, "%token") << line;
        std::string rest;
        // This extraction must fail: a line holds three fields and nothing after the number.
        EXPECT_FALSE(fields >> rest) << line;
        lines.push_back({name, number});
    }
    return lines;
}

} // namespace

// ---------------------------------------------------------------------------------------
// The Part's lists themselves.

TEST(KeywordReferenceLists, CountsOfTheTypedLists) {
    EXPECT_EQ(split(kMachineInTable).size(), 231u);
    EXPECT_EQ(split(kExtendedInTable).size(), 89u);
    EXPECT_EQ(split(kAssemblerInTable).size(), 42u);
    EXPECT_EQ(split(kDebugInTable).size(), 2u);
    EXPECT_EQ(split(kMachineNotInTable).size(), 284u);
    EXPECT_EQ(split(kExtendedNotInTable).size(), 29u);
    EXPECT_EQ(split(kAssemblerNotInTable).size(), 5u);
    EXPECT_EQ(split(kAssemblerOrder).size(), 47u);
    EXPECT_EQ(split(kExtendedOrder).size(), 118u);
    EXPECT_EQ(split(kSvcList).size(), 28u);
    auto words = partTableWords();
    // 231 + 89 + 42 + 2 = 364, so the set reaches this size only if no word is in two of the four
    // lists or twice in one.
    EXPECT_EQ(std::set<std::string>(words.begin(), words.end()).size(), 364u);
}

// ---------------------------------------------------------------------------------------
// The table.

TEST(ASMKeyword, HoldsExactlyTheSpecifiedWords) {
    ASMKeyword kw;
    EXPECT_EQ(kw.instructionWord.size(), 364u);
    // Compares the sequence, not just the set, so a missing, extra or misplaced word fails.
    EXPECT_EQ(keysOf(kw), partTableWords());
}

// Besides the general check, this looks at neighbours where one word begins another or only digits
// differ, the places where a different ordering would show first.
TEST(ASMKeyword, KeysAreInByteOrder) {
    ASMKeyword kw;
    auto keys = keysOf(kw);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end(), byteLess));
    auto b = std::find(keys.begin(), keys.end(), "B");
    ASSERT_NE(b, keys.end());
    EXPECT_EQ(*(b + 1), "BAKR");
    auto ccw = std::find(keys.begin(), keys.end(), "CCW");
    ASSERT_NE(ccw, keys.end());
    EXPECT_EQ(*(ccw + 1), "CCW0");
    auto sam = std::find(keys.begin(), keys.end(), "SAM24");
    ASSERT_NE(sam, keys.end());
    EXPECT_EQ(*(sam + 1), "SAM31");
    EXPECT_EQ(keys.front(), "A");
    EXPECT_EQ(keys.back(), "ZAP");
}

// Checks the map and both lookup functions against the enumeration, by name.
TEST(ASMKeyword, EveryWordMapsToTheTokenOfItsName) {
    ASMKeyword kw;
    auto tokens = tokenKindsByName();
    std::set<int> kinds;
    for (const auto& [word, kind] : kw.instructionWord) {
        // The presence check must come first, as tokens[word] would otherwise insert a 0 for an
        // unknown word.
        ASSERT_TRUE(tokens.count(word)) << word;
        EXPECT_EQ(kind, tokens[word]) << word;
        EXPECT_EQ(kw.lookupInstructionWord(word), tokens[word]) << word;
        EXPECT_TRUE(kw.lookupNonMacro(word)) << word;
        kinds.insert(kind);
    }
    EXPECT_EQ(kinds.size(), 364u); // no two keys share a kind
}

// Compares the table with the numbers in the generated %token file, which the previous test, using
// the enumeration, does not cover.
TEST(ASMKeyword, WordsAgreeWithTheGrammarTokenLines) {
    ASMKeyword kw;
    std::map<std::string, int> grammar;
    // A name listed twice would keep its last number here; OperationTokens below checks that the
    // names are unique.
    for (const auto& t : readTokenFile()) grammar[t.name] = t.number;
    for (const auto& [word, kind] : kw.instructionWord) {
        ASSERT_TRUE(grammar.count(word)) << word;
        EXPECT_EQ(kind, grammar[word]) << word;
    }
}

// These 284 + 29 + 5 = 318 names are known to the enumeration but not to the table: 682 names less
// 364 rows. Lookup must give 0 for them although each has a token kind.
TEST(ASMKeyword, NamesWithoutRowGiveZero) {
    ASMKeyword kw;
    auto names = concat({split(kMachineNotInTable), split(kExtendedNotInTable), split(kAssemblerNotInTable)});
    ASSERT_EQ(names.size(), 318u);
    auto tokens = tokenKindsByName();
    for (const auto& n : names) {
        EXPECT_EQ(kw.lookupInstructionWord(n), 0) << n;
        EXPECT_FALSE(kw.lookupNonMacro(n)) << n;
        EXPECT_TRUE(tokens.count(n)) << n << " has a token kind";
    }
}

// Lookup compares the exact text, so lower case or a blank on either side gives 0, and so does an
// empty string.
TEST(ASMKeyword, EdgeCasesOfLookup) {
    ASMKeyword kw;
    EXPECT_EQ(kw.lookupInstructionWord("LA"), TavixToken::LA);
    EXPECT_EQ(kw.lookupInstructionWord("la"), 0);
    EXPECT_EQ(kw.lookupInstructionWord("LA "), 0);
    EXPECT_EQ(kw.lookupInstructionWord(" LA"), 0);
    EXPECT_EQ(kw.lookupInstructionWord(""), 0);
    EXPECT_FALSE(kw.lookupNonMacro("la"));
    for (const char* w : {"BRASL", "BRCL", "TRAP2", "ALIAS", "JLU", "BRUL"}) {
        EXPECT_EQ(kw.lookupInstructionWord(w), 0) << w;
        EXPECT_FALSE(kw.lookupNonMacro(w)) << w;
    }
    EXPECT_EQ(kw.lookupInstructionWord("JLH"), TavixToken::JLH);
    EXPECT_EQ(kw.lookupInstructionWord("JLE"), TavixToken::JLE);
    EXPECT_EQ(kw.lookupInstructionWord("TVXDBGREG"), TavixToken::TVXDBGREG);
    EXPECT_EQ(kw.lookupInstructionWord("TVXDBGMEM"), TavixToken::TVXDBGMEM);
    // These are token kinds, not InstructionType values. The two numberings overlap: 938 is
    // TVXDBGREG here but I_INSTR_TVXDBGMEM there.
    EXPECT_EQ(kw.lookupInstructionWord("TVXDBGREG"), 938);
    EXPECT_EQ(kw.lookupInstructionWord("TVXDBGMEM"), 939);
    EXPECT_EQ(kw.lookupInstructionWord("DS"), 909);
    EXPECT_TRUE(kw.lookupNonMacro("MVC"));
    // A name that is not in the table, such as this macro, gives false.
    EXPECT_FALSE(kw.lookupNonMacro("GETMAIN"));
}

// SVC numbers are compared as text: "13" is found, but "013" and " 13" are not, though they have
// the same value.
TEST(ASMKeyword, SvcList) {
    ASMKeyword kw;
    EXPECT_EQ(kw.svc_list_, split(kSvcList));
    EXPECT_TRUE(kw.lookupSvc("13"));
    EXPECT_TRUE(kw.lookupSvc("68"));
    EXPECT_TRUE(kw.lookupSvc("1"));
    EXPECT_TRUE(kw.lookupSvc("120"));
    EXPECT_FALSE(kw.lookupSvc("013"));
    EXPECT_FALSE(kw.lookupSvc("27"));
    EXPECT_FALSE(kw.lookupSvc("31"));
    EXPECT_FALSE(kw.lookupSvc(" 13"));
    EXPECT_FALSE(kw.lookupSvc("13 "));
    EXPECT_FALSE(kw.lookupSvc(""));
}

// Covers what a removal changes: both lookups, the size and the count in the printed heading.
TEST(ASMKeyword, RemoveWord) {
    ASMKeyword kw;
    ASMKeyword other;
    kw.removeInstructionWord("MVC");
    EXPECT_EQ(kw.lookupInstructionWord("MVC"), 0);
    EXPECT_FALSE(kw.lookupNonMacro("MVC"));
    EXPECT_EQ(kw.instructionWord.size(), 363u);
    std::ostringstream out;
    kw.printList(out);
    // rfind with position 0 can match only at the start, so this tests that the output begins with
    // the heading, whose count is 364 - 1 = 363.
    EXPECT_EQ(out.str().rfind("SUPPORTED MACHINE & ASSEMBLER INSTRUCTION (363)\n", 0), 0u);
    // a removal is seen only by the instance it was made on
    EXPECT_EQ(other.lookupInstructionWord("MVC"), TavixToken::MVC);

    // Removing an absent word, one in lower case or one already removed must leave the table as it
    // is.
    auto before = kw.instructionWord;
    kw.removeInstructionWord("NOSUCH");
    kw.removeInstructionWord("mvc");
    kw.removeInstructionWord("MVC");
    EXPECT_EQ(kw.instructionWord, before);
}

// The constructor has already filled the table, so this is a second filling. The changed value of
// LA survives it only if existing entries are not overwritten, and the size stays 364.
TEST(ASMKeyword, InitKeepsTheFirstEntry) {
    ASMKeyword kw;
    kw.instructionWord["LA"] = 12345;
    kw.initInstructionWord();
    EXPECT_EQ(kw.lookupInstructionWord("LA"), 12345);
    EXPECT_EQ(kw.instructionWord.size(), 364u);
}

// Builds the whole expected text from the reference lists: a heading with the count, one word a
// line, a blank line, then the SVC numbers, each followed by a comma, the last one too.
TEST(ASMKeyword, PrintListOfAFreshTable) {
    std::string expected = "SUPPORTED MACHINE & ASSEMBLER INSTRUCTION (364)\n";
    for (const auto& w : partTableWords()) expected += w + "\n";
    expected += "\n";
    expected += "SUPPORTED SVC (28)\n";
    for (const auto& n : split(kSvcList)) expected += n + ",";
    expected += "\n";

    ASMKeyword kw;
    std::ostringstream out;
    kw.printList(out);
    EXPECT_EQ(out.str(), expected);
    // These literal pieces do not pass through split or the sorting, so an error in those helpers
    // cannot hide here.
    EXPECT_NE(out.str().find("\nA\nACONTROL\nADATA\nAGHI\n"), std::string::npos);
    EXPECT_NE(out.str().find("\nZAP\n\nSUPPORTED SVC (28)\n"), std::string::npos);
    EXPECT_NE(out.str().find("\n1,4,5,6,8,9,10,11,13,14,18,19,20,21,22,24,26,29,35,40,47,48,51,56,64,68,99,120,\n"),
              std::string::npos);
}

TEST(ASMKeyword, PrintListDefaultsToStandardOutput) {
    ASMKeyword kw;
    std::ostringstream expected;
    kw.printList(expected);
    // The capture covers only the call without an argument; the expected text was written to its
    // own stream before.
    testing::internal::CaptureStdout();
    kw.printList();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected.str());
}

// ---------------------------------------------------------------------------------------
// InstructionType.

TEST(InstructionType, SpotValues) {
    // The values form closed ranges: 256 to 770 for the 515 machine names, 771 to 817 for the 47
    // assembler names and 818 to 935 for the 118 extended ones. An added mnemonic moves the later
    // numbers in this test.
    EXPECT_EQ(I_INSTR_NULL, 0);
    EXPECT_EQ(I_INSTR_A, 256);
    EXPECT_EQ(I_INSTR_EX, 395);
    EXPECT_EQ(I_INSTR_ZAP, 770);
    EXPECT_EQ(I_INSTR_PROCESS, 771);
    EXPECT_EQ(I_INSTR_CSECT, 785);
    EXPECT_EQ(I_INSTR_DC, 787);
    EXPECT_EQ(I_INSTR_DS, 789);
    EXPECT_EQ(I_INSTR_XATTR, 817);
    EXPECT_EQ(I_INSTR_NOPR, 818);
    EXPECT_EQ(I_INSTR_JLNO, 935);
    EXPECT_EQ(I_INSTR_TVXSVC, 936);
    EXPECT_EQ(I_INSTR_TVXDBGREG, 937);
    EXPECT_EQ(I_INSTR_TVXDBGMEM, 938);
    EXPECT_EQ(I_EXPR_ADD, 939);
    EXPECT_EQ(I_EXPR_SUBTRACT, 940);
    EXPECT_EQ(I_EXPR_MULTIPLY, 941);
    EXPECT_EQ(I_EXPR_DIVIDE, 942);
    EXPECT_EQ(I_EXPR_UNARY_PLUS, 943);
    EXPECT_EQ(I_EXPR_UNARY_MINUS, 944);
    EXPECT_EQ(I_EXPR_QUOTED_STRING, 945);
    EXPECT_EQ(I_SYMBOL_REF, 946);
    EXPECT_EQ(I_LOCATION_INFO, 947);
    EXPECT_EQ(I_LOCATION_COUNTER, 948);
    EXPECT_EQ(I_SYMBOL_DEF, 949);
    EXPECT_EQ(I_SYMBOL_SYSTEM, 950);
    EXPECT_EQ(I_DATA_DEF, 951);
    EXPECT_EQ(I_KEYWORD_PARM, 952);
    EXPECT_EQ(I_INSTR_NOT_FOUND, 10000);
    // the four runs
    EXPECT_EQ(I_INSTR_ALY, I_INSTR_ALR + 1);
    EXPECT_EQ(I_INSTR_ALGR, I_INSTR_ALR + 2);
    EXPECT_EQ(I_INSTR_CLGFR, I_INSTR_CLGR + 1);
    EXPECT_EQ(I_INSTR_DLR, I_INSTR_DL + 1);
    EXPECT_EQ(I_INSTR_DLG, I_INSTR_DL + 2);
    EXPECT_EQ(I_INSTR_DLGR, I_INSTR_DL + 3);
    EXPECT_EQ(I_INSTR_MSGF, I_INSTR_MSDR + 1);
    EXPECT_EQ(I_INSTR_MSE, I_INSTR_MSDR + 2);
}

// Checks each name against its place in the lists: a group's first value plus the index. The last
// machine name, index 514, gives 256 + 514 = 770.
TEST(InstructionType, FollowsThePartsOrder) {
    auto types = instructionTypesByName();
    // The sum is 682. I_INSTR_TVXSVC is not among these names, as it has no row in
    // kInstructionTypes.
    EXPECT_EQ(types.size(), 515u + 47u + 118u + 2u);
    auto machine = partMachineOrder();
    ASSERT_EQ(machine.size(), 515u);
    for (size_t i = 0; i < machine.size(); ++i) {
        ASSERT_TRUE(types.count(machine[i])) << machine[i];
        EXPECT_EQ(types[machine[i]], 256 + static_cast<int>(i)) << machine[i];
    }
    auto assembler = split(kAssemblerOrder);
    for (size_t i = 0; i < assembler.size(); ++i) {
        ASSERT_TRUE(types.count(assembler[i])) << assembler[i];
        EXPECT_EQ(types[assembler[i]], 771 + static_cast<int>(i)) << assembler[i];
    }
    auto extended = split(kExtendedOrder);
    for (size_t i = 0; i < extended.size(); ++i) {
        ASSERT_TRUE(types.count(extended[i])) << extended[i];
        EXPECT_EQ(types[extended[i]], 818 + static_cast<int>(i)) << extended[i];
    }
}

// ---------------------------------------------------------------------------------------
// Token kinds.

TEST(TavixToken, SpotValues) {
    // Token kinds put the extended names before the assembler names, the reverse of
    // InstructionType. NOPR is therefore 773 here and 818 there, and PROCESS 891 against 771.
    EXPECT_EQ(TavixToken::TOK_EOF, 0);
    EXPECT_EQ(TavixToken::A, 258);
    EXPECT_EQ(TavixToken::ZAP, 772);
    EXPECT_EQ(TavixToken::NOPR, 773);
    EXPECT_EQ(TavixToken::JLNO, 890);
    EXPECT_EQ(TavixToken::PROCESS, 891);
    EXPECT_EQ(TavixToken::DS, 909);
    EXPECT_EQ(TavixToken::XATTR, 937);
    EXPECT_EQ(TavixToken::TVXDBGREG, 938);
    EXPECT_EQ(TavixToken::TVXDBGMEM, 939);
    EXPECT_EQ(TavixToken::NOT_FOUND, 940);
}

// No presence check is needed here: an unknown name is inserted with 0, which differs from each
// expected number, 258 or more.
TEST(TavixToken, GroupsInTheListOrder) {
    auto tokens = tokenKindsByName();
    EXPECT_EQ(tokens.size(), 682u);
    auto machine = partMachineOrder();
    for (size_t i = 0; i < machine.size(); ++i) EXPECT_EQ(tokens[machine[i]], 258 + static_cast<int>(i)) << machine[i];
    auto extended = split(kExtendedOrder);
    for (size_t i = 0; i < extended.size(); ++i) EXPECT_EQ(tokens[extended[i]], 773 + static_cast<int>(i)) << extended[i];
    auto assembler = split(kAssemblerOrder);
    for (size_t i = 0; i < assembler.size(); ++i) EXPECT_EQ(tokens[assembler[i]], 891 + static_cast<int>(i)) << assembler[i];
}

// The CMake helper writes one %token line per Kind except TOK_EOF: 683 lines, 258..940.
TEST(OperationTokens, WritesEveryKindWithItsNumber) {
    auto lines = readTokenFile();
    // 682 named kinds and NOT_FOUND. This must stop the test on a wrong count, as the fixed
    // indexes below would otherwise reach past the end.
    ASSERT_EQ(lines.size(), 683u);
    auto tokens = tokenKindsByName();
    // kTokenKinds has no row for NOT_FOUND, but the file has a line for it.
    tokens["NOT_FOUND"] = TavixToken::NOT_FOUND;
    std::set<std::string> names;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Line i must carry 258 + i, which excludes gaps, repeats and any other order of the
        // lines.
        EXPECT_EQ(lines[i].number, 258 + static_cast<int>(i)) << lines[i].name;
        ASSERT_TRUE(tokens.count(lines[i].name)) << lines[i].name;
        EXPECT_EQ(lines[i].number, tokens[lines[i].name]) << lines[i].name;
        names.insert(lines[i].name);
    }
    EXPECT_EQ(names.size(), 683u);
    EXPECT_EQ(lines.front().name, "A");
    // A kind's index is its number less 258: 773 - 258 = 515, the first line after the 515 machine
    // names.
    EXPECT_EQ(lines[773 - 258].name, "NOPR");
    EXPECT_EQ(lines[891 - 258].name, "PROCESS");
    EXPECT_EQ(lines[938 - 258].name, "TVXDBGREG");
    EXPECT_EQ(lines[939 - 258].name, "TVXDBGMEM");
    EXPECT_EQ(lines.back().name, "NOT_FOUND");
    EXPECT_EQ(lines.back().number, 940);
}
