// Every machine instruction and extended mnemonic of the keyword table, in each operand
// form it takes, assembled by tavixa and by the GNU assembler for s390x from the same
// layout; the instruction bytes must agree. Implicit addresses resolve through
// "USING PGM,12", which the GNU side writes as label differences with base 12.
#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MachineHarness.h"

namespace tavix::test {
namespace {

// Compares tavixa with the GNU assembler over tables of mnemonics and operand forms. statementsOf
// expands a table into statements written for both assemblers, and expectSameEncoding assembles
// each side as one program and walks the two images instruction by instruction. The walk works
// only if both programs have the same data layout and statement order, since one offset serves
// both images. A last test holds the tables against the keyword lists, so that a mnemonic added
// there cannot go uncompared.
struct Form {
    std::string ours; // operands as tavixa reads them
    std::string gnu;  // the same operands for GNU as; empty: the same text
};

// Each mnemonic is combined with each form, so SPM and IPM with two forms give four statements. A
// mnemonic belongs in a group only if both assemblers accept all the group's forms for it.
struct FormGroup {
    std::vector<std::string> mnemonics;
    std::vector<Form> forms;
};

// The table is built on the first call and lives until the program ends, so callers may keep
// references and pointers to it.
const std::vector<FormGroup>& machineGroups()
{
    // The GNU text spells out what tavixa derives. FIELD becomes the displacement FIELD-PGM with
    // base 12, and an omitted length becomes that of the label: 8 for FIELD, 3 for PFIELD. A lone
    // register, as in 4(5), is written 4(5,0), because GNU would otherwise take it as the base.
    // Character terms have ASCII values: C'AB' is 0x4142 and C'A' is 65.
    static const std::vector<FormGroup> groups = {
        // RR
        {{"BALR", "BCTR", "BCR", "SSK", "BSM", "BASSM", "BASR", "MVCL", "CLCL", "LPR", "LNR", "LTR", "LCR",
          "NR", "CLR", "OR", "XR", "LR", "CR", "AR", "SR", "MR", "DR", "ALR", "SLR"},
         {{"2,4", ""}, {"14,12", ""}, {"0,0", ""}}},
        {{"SPM", "IPM"}, {{"5", ""}, {"14", ""}}},
        // RRE
        {{"SSKE", "BAKR", "CKSM", "EREG", "CPYA", "MSR", "MVST", "CLST", "SRST", "LTGR", "LGR", "AGR", "ALGR",
          "SLGR", "LLGFR", "CGR", "CLGR", "CLGFR", "KLMD", "NGR", "XGR", "DLGR", "SLBGR", "DLR"},
         {{"2,4", ""}, {"14,12", ""}}},
        // RX: D(X,B), implicit, S(X), absolute, D(,B); D(X) is index X with base 0
        {{"STH", "LA", "STC", "IC", "EX", "BAL", "BCT", "BC", "LH", "CH", "AH", "SH", "MH", "BAS", "CVD",
          "CVB", "ST", "LAE", "N", "CL", "O", "X", "L", "C", "A", "S", "M", "D", "AL", "SL", "STD", "LD", "SW"},
         {{"2,8(3,4)", ""},
          {"2,4095(15,15)", ""},
          {"2,FIELD", "2,FIELD-PGM(0,12)"},
          {"2,FIELD2+3(5)", "2,FIELD2-PGM+3(5,12)"},
          {"2,100", "2,100(0,0)"},
          {"2,4(,5)", "2,4(0,5)"},
          {"2,4(5)", "2,4(5,0)"}}},
        // RXY: signed 20-bit displacements
        {{"LG", "CVBY", "SLG", "CVBG", "LRVG", "LT", "LGF", "LGH", "LLGF", "LLGT", "CG", "CLG", "STG", "CVDG",
          "STY", "CLY", "LY", "ALY", "STHY", "LAY", "LGB", "LHY", "NG", "XG", "DLG", "LLGC", "LLGH", "LLC",
          "LLH", "ML", "DL"},
         {{"2,8(3,4)", ""},
          {"2,-8(3,4)", ""},
          {"2,524287(3,4)", ""},
          {"2,-524288(0,4)", ""},
          {"2,FIELD", "2,FIELD-PGM(0,12)"},
          {"2,FIELD2(5)", "2,FIELD2-PGM(5,12)"}}},
        // RS-a
        {{"BXH", "BXLE", "STM", "LM", "LAM", "CS", "CDS", "CLM", "ICM"},
         {{"2,4,8(3)", ""}, {"14,12,FIELD", "14,12,FIELD-PGM(12)"}, {"0,14,4095(15)", ""}}},
        // RS-a shifts
        {{"SRL", "SLL", "SRA", "SLA", "SRDL", "SLDL", "SRDA", "SLDA"},
         {{"2,5(3)", ""}, {"4,63", ""}, {"2,FIELD", "2,FIELD-PGM(12)"}}},
        // RS-b
        {{"STCM"}, {{"2,3,8(4)", ""}, {"2,15,FIELD", "2,15,FIELD-PGM(12)"}}},
        // RSY
        {{"LMG", "SRAG", "SRLG", "CLMY", "STMG", "STMH", "STCMH", "CSG", "ICMH", "ICMY", "LMH"},
         {{"2,4,8(3)", ""}, {"2,4,-8(3)", ""}, {"14,12,FIELD", "14,12,FIELD-PGM(12)"}}},
        // RSI, relative forward, backward and from *
        {{"BRXH", "BRXLE", "JXH", "JXLE"}, {{"2,4,TARGET", ""}, {"2,4,BACK", ""}, {"2,4,*+8", "2,4,.+8"}}},
        // RI-a, signed and logical immediates
        {{"LHI", "LGHI", "AHI", "AGHI", "MHI", "CHI", "CGHI"},
         {{"2,-2", ""}, {"2,32767", ""}, {"2,-32768", ""}, {"2,X'7F'", "2,0x7f"}}},
        {{"IIHH", "IIHL", "IILH", "IILL", "NIHH", "NILH", "NILL", "OIHH", "OIHL", "OILH", "OILL", "LLILH",
          "LLILL", "TMLH", "TMLL"},
         {{"2,65535", ""}, {"2,0", ""}, {"2,C'AB'", "2,0x4142"}}},
        // RI-b, RI-c
        {{"BRAS", "BRCT", "JAS", "JCT"}, {{"14,TARGET", ""}, {"14,BACK", ""}}},
        {{"BRC", "JC"}, {{"15,TARGET", ""}, {"8,BACK", ""}, {"0,*+8", "0,.+8"}}},
        // RIL-a, RIL-b
        {{"IIHF", "IILF", "LLILF", "CLFI"}, {{"2,4000000000", ""}, {"2,1", ""}}},
        {{"LARL"}, {{"2,TARGET", ""}, {"2,BACK", ""}, {"2,FIELD", ""}}},
        // S
        {{"SSM", "TS", "STCK", "PC", "SAC", "STCKE"}, {{"8(3)", ""}, {"FIELD", "FIELD-PGM(12)"}, {"4095(15)", ""}}},
        {{"IPK"}, {{"", ""}}},
        // SI, SIY, SIL
        {{"TM", "MVI", "NI", "CLI", "OI", "XI"},
         {{"8(3),255", ""}, {"FIELD,X'40'", "FIELD-PGM(12),0x40"}, {"FIELD2+1,C'A'", "FIELD2-PGM+1(12),65"}}},
        {{"TMY", "MVIY", "CLIY", "OIY"}, {{"8(3),255", ""}, {"-8(3),1", ""}, {"FIELD,1", "FIELD-PGM(12),1"}}},
        {{"CLHHSI"}, {{"8(3),65534", ""}, {"FIELD,5", "FIELD-PGM(12),5"}}},
        // SS-a, SS-b, SS-c, SS-e, SS-f, SSE, RSL-a
        {{"MVN", "MVC", "MVZ", "NC", "CLC", "OC", "XC", "TR", "TRT", "ED", "EDMK", "UNPKA"},
         {{"8(4,3),16(5)", ""},
          {"0(256,1),0(2)", ""},
          {"FIELD,FIELD2", "FIELD-PGM(8,12),FIELD2-PGM(12)"},
          {"FIELD(4),FIELD2+1", "FIELD-PGM(4,12),FIELD2-PGM+1(12)"}}},
        {{"MVO", "PACK", "UNPK", "ZAP", "CP", "AP", "SP", "MP", "DP"},
         {{"8(4,3),16(2,5)", ""},
          {"0(16,1),0(16,2)", ""},
          {"PFIELD,PFIELD2", "PFIELD-PGM(3,12),PFIELD2-PGM(3,12)"},
          {"PFIELD(2),PFIELD2(1)", "PFIELD-PGM(2,12),PFIELD2-PGM(1,12)"}}},
        {{"SRP"},
         {{"8(4,3),16(5),3", ""},
          {"PFIELD,3,5", "PFIELD-PGM(3,12),3,5"},
          {"PFIELD(2),64-3,0", "PFIELD-PGM(2,12),61,0"}}},
        {{"LMD"}, {{"2,4,8(3),16(5)", ""}, {"2,4,FIELD,FIELD2", "2,4,FIELD-PGM(12),FIELD2-PGM(12)"}}},
        {{"PKA"}, {{"8(3),16(32,5)", ""}, {"FIELD,FIELD2", "FIELD-PGM(12),FIELD2-PGM(8,12)"}}},
        {{"TPROT"}, {{"0(1),8(2)", ""}, {"FIELD,FIELD2", "FIELD-PGM(12),FIELD2-PGM(12)"}}},
        {{"TP"}, {{"8(3,4)", ""}, {"PFIELD", "PFIELD-PGM(3,12)"}, {"PFIELD(2)", "PFIELD-PGM(2,12)"}}},
        // I, E
        {{"SVC"}, {{"13", ""}, {"255", ""}, {"0", ""}}},
        {{"PR", "TAM", "SAM24", "SAM31", "SAM64"}, {{"", ""}}},
    };
    return groups;
}

const std::vector<FormGroup>& extendedGroups()
{
    // The three groups follow the operand kinds: a register, a storage address, a relative target.
    // In the last one "*+8" becomes ".+8", the dot being GNU's location counter.
    static const std::vector<FormGroup> groups = {
        {{"NOPR", "BOR", "BHR", "BPR", "BNLER", "BLR", "BMR", "BNHER", "BLHR", "BNER", "BNZR", "BER", "BZR",
          "BNLHR", "BHER", "BNLR", "BNMR", "BLER", "BNHR", "BNPR", "BNOR", "BR"},
         {{"14", ""}, {"3", ""}}},
        {{"NOP", "BO", "BH", "BP", "BNLE", "BL", "BM", "BNHE", "BLH", "BNE", "BNZ", "BE", "BZ", "BNLH", "BHE",
          "BNL", "BNM", "BLE", "BNH", "BNP", "BNO", "B"},
         {{"8(2,3)", ""},
          {"FIELD2", "FIELD2-PGM(0,12)"},
          {"FIELD(7)", "FIELD-PGM(7,12)"},
          {"0(14)", "0(14,0)"},
          {"0(,14)", "0(0,14)"}}},
        {{"BRNOP", "BRO", "BRH", "BRP", "BRNLE", "BRL", "BRM", "BRNHE", "BRLH", "BRNE", "BRNZ", "BRE", "BRZ",
          "BRNLH", "BRHE", "BRNL", "BRNM", "BRLE", "BRNH", "BRNP", "BRNO", "BRU", "JNOP", "JO", "JH", "JP",
          "JNLE", "JL", "JM", "JNHE", "JLH", "JNE", "JNZ", "JE", "JZ", "JNLH", "JHE", "JNL", "JNM", "JLE", "JNH",
          "JNP", "JNO", "J", "JUMP"},
         {{"TARGET", ""}, {"BACK", ""}, {"*+8", ".+8"}}},
    };
    return groups;
}

// The statement for the GNU assembler. It knows JUMP, BRNOP and JC only by their synonyms
// J, JNOP and BRC, and it has no SSK (an ESA/390 instruction, X'08'), which is written with
// its generic RR directive.
std::string gnuStatement(const std::string& mnemonic, const std::string& operands)
{
    // Each replacement ends with its own separator, because the operands are appended directly.
    // SSK 2,4 becomes ".insn rr,0x0800,2,4", where the registers fill the low byte and give 08 24.
    static const std::map<std::string, std::string> renamed = {
        {"JUMP", "j "}, {"BRNOP", "jnop "}, {"JC", "brc "}, {"SSK", ".insn rr,0x0800,"}};
    const auto it = renamed.find(mnemonic);
    if (it != renamed.end()) {
        return it->second + operands;
    }
    std::string lower = mnemonic;
    // The parameter is unsigned char because std::tolower is undefined for negative values other
    // than EOF, which a plain char could hold.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower + " " + operands;
}

// The mnemonic is kept apart from the two texts so that expectedFromGnu can tell which instruction
// the bytes belong to.
struct Statement {
    std::string mnemonic;
    std::string ours;
    std::string gnu;
};

// The order of the result is the order of both programs, and the comparison relies on it. For L
// with the form "2,FIELD" the entry holds "L 2,FIELD" and "l 2,FIELD-PGM(0,12)".
std::vector<Statement> statementsOf(const std::vector<FormGroup>& groups)
{
    std::vector<Statement> statements;
    for (const FormGroup& group : groups) {
        for (const std::string& mnemonic : group.mnemonics) {
            for (const Form& form : group.forms) {
                // Instructions without operands, such as PR, have both texts empty; the fallback
                // then yields an empty string again, which is what they need.
                const std::string gnuOperands = form.gnu.empty() ? form.ours : form.gnu;
                statements.push_back({mnemonic, mnemonic + " " + form.ours, gnuStatement(mnemonic, gnuOperands)});
            }
        }
    }
    return statements;
}

std::string gnuSource(const std::vector<Statement>& statements)
{
    // This must match the data that programWith puts before the statements: FIELD at 0, FIELD2 at
    // 8, PFIELD at 16, PFIELD2 at 19 and BACK at 22. A change on one side alone would shift
    // displacements, relative offsets and the start of the comparison.
    std::string source = "PGM:\nFIELD: .space 8\nFIELD2: .space 8\nPFIELD: .space 3\nPFIELD2: .space 3\nBACK:\n";
    for (const Statement& statement : statements) {
        source += "  " + statement.gnu + "\n";
    }
    // TARGET stands right after the last statement, so its distance depends on the length of
    // everything before it. The 16-bit branches reach at most 65534 bytes forward, which limits
    // how large one table's program can grow.
    return source + "TARGET:\n";
}

// The one documented difference of encoding: SRLG is X'EB..0B' in this system.
std::vector<uint8_t> expectedFromGnu(const Statement& statement, std::vector<uint8_t> gnuBytes)
{
    // SRLG 2,4,8(3) is EB 24 30 08 00 0C from GNU and is expected as EB 24 30 08 00 0B. All other
    // bytes stay under comparison, and the caller's bytes are untouched because the vector is
    // passed by value.
    if (statement.mnemonic == "SRLG" && gnuBytes.size() == 6 && gnuBytes[5] == 0x0C) {
        gnuBytes[5] = 0x0B;
    }
    return gnuBytes;
}

// The ASSERT and GTEST_SKIP macros return from this function only, not from the test that calls
// it. The calling tests therefore do nothing after the call.
void expectSameEncoding(const std::vector<FormGroup>& groups)
{
    if (!gnuAssemblerAvailable()) {
        GTEST_SKIP() << "s390x-linux-gnu-as is not installed";
    }
    const std::vector<Statement> statements = statementsOf(groups);
    std::string gnuDiagnostics;
    const auto reference = assembleWithGnu(gnuSource(statements), gnuDiagnostics);
    ASSERT_TRUE(reference.has_value());
    ASSERT_FALSE(reference->empty());

    // Filled in the order of statements, like the GNU source, so that both images can be walked
    // with one offset.
    std::vector<std::string> ourStatements;
    for (const Statement& statement : statements) {
        ourStatements.push_back(statement.ours);
    }
    const Assembly assembly = assembleWithTavixa(programWith(ourStatements));
    ASSERT_EQ(assembly.run.status, 0) << assembly.run.out << assembly.run.err;
    ASSERT_TRUE(assembly.objectWritten);
    // A warning also fails the comparison: the forms in the tables are meant to be accepted
    // without any.
    EXPECT_EQ(assembly.run.err.find("[W]"), std::string::npos) << assembly.run.err;
    EXPECT_TRUE(assembly.asmo.problems.empty());

    // The same start serves both images, since the GNU source reserves 8+8+3+3 = 22 bytes ahead of
    // BACK.
    size_t offset = kFirstStatementOffset;
    for (const Statement& statement : statements) {
        // Stops before the first byte of an instruction would be read past the end of the
        // reference.
        ASSERT_LT(offset, reference->size()) << statement.ours;
        // The step comes from the GNU bytes. In z/Architecture the top two bits of the first byte
        // fix the length: 18 starts 2 bytes, 58 starts 4 and EB starts 6.
        const size_t length = instructionLengthOf((*reference)[offset]);
        const std::vector<uint8_t> gnuBytes(reference->begin() + static_cast<std::ptrdiff_t>(offset),
                                            reference->begin() + static_cast<std::ptrdiff_t>(offset + length));
        const std::vector<uint8_t> ours = imageBytes(assembly.asmo, offset, length);
        // A mismatch does not end the loop, so one run reports all differing statements. If tavixa
        // gives an instruction another length, the statements after it are compared out of step
        // too; read the first failure first.
        EXPECT_EQ(hexBytes(ours), hexBytes(expectedFromGnu(statement, gnuBytes)))
            << statement.ours << "  (GNU: " << statement.gnu << ")";
        offset += length;
    }
}

TEST(GnuReference, MachineInstructionsEncodeAsTheGnuAssemblerDoes)
{
    expectSameEncoding(machineGroups());
}

TEST(GnuReference, ExtendedMnemonicsEncodeAsTheGnuAssemblerDoes)
{
    expectSameEncoding(extendedGroups());
}

// The lists above hold every machine and extended mnemonic of the keyword table.
TEST(GnuReference, EveryMnemonicOfTheKeywordTableIsCompared)
{
    std::set<std::string> compared;
    // Pointers avoid copying the tables; they stay valid because both functions return references
    // to static objects.
    for (const auto* groups : {&machineGroups(), &extendedGroups()}) {
        for (const FormGroup& group : *groups) {
            compared.insert(group.mnemonics.begin(), group.mnemonics.end());
        }
    }
    std::vector<std::string> missing;
    // Names whose table flag is 0 are passed over. The others are collected instead of failing at
    // once, so that one message lists them all.
    const auto check = [&](const char* name, int inTable) {
        if (inTable != 0 && compared.count(name) == 0) {
            missing.push_back(name);
        }
    };
// The macro must be defined before the include, which turns each entry of the list into a call of
// check with the name as a string. It is undefined afterwards.
#define TAVIX_MACHINE_OP(NAME, IN_TABLE) check(#NAME, IN_TABLE);
#include "common/MachineMnemonics.def"
#undef TAVIX_MACHINE_OP
// The extended names go through the same check, so compared has to hold both tables by this point.
#define TAVIX_EXTENDED_OP(NAME, IN_TABLE) check(#NAME, IN_TABLE);
#include "common/ExtendedMnemonics.def"
#undef TAVIX_EXTENDED_OP
    // A mnemonic newly flagged in either list fails here until a group above contains it. This
    // test runs even without the GNU assembler, where the two comparisons are skipped.
    EXPECT_TRUE(missing.empty()) << "not compared: " << ::testing::PrintToString(missing);
}

} // namespace
} // namespace tavix::test
