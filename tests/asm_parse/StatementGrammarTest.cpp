// Statements and the nodes they produce: operation kinds and lengths, every operand and
// expression form, data-constant operands and the operand shapes of assembler instructions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AstText.h"
#include "ParseHarness.h"
#include "assembler/AST/ArithmeticExpression.h"
#include "assembler/AST/DataExpression.h"
#include "assembler/AST/Operand.h"
#include "assembler/AST/SimpleExpression.h"
#include "assembler/AST/Token.h"
#include "assembler/AST/Word.h"

using namespace tavix::assembler;

namespace tavix::test {
namespace {

// One row of the statement tables. The size is in bytes; in the tables of assembler instructions
// it is 0 except for the three CCW forms, which take 8.
struct StatementCase {
    const char* line;      // one statement, placed after "PGM CSECT"
    InstructionType type;
    int size;
    const char* operands;  // AstText of the operands; "" when the statement has none
};

class StatementGrammarTest : public ParseTest {
protected:
    // Parses every row as a module of its own, so no row can affect another. The assembler flag is
    // the expected answer for the whole range, so a table must not mix machine and assembler
    // instructions. A failed ASSERT returns from this helper, which leaves the later rows of that
    // table unchecked.
    void expectStatements(const StatementCase* begin, const StatementCase* end, bool assembler)
    {
        for (const StatementCase* c = begin; c != end; ++c) {
            SCOPED_TRACE(c->line);
            const ParseOutcome outcome = parseSource(std::string("PGM      CSECT\n") + c->line + "\n");
            // The captured parser output is added to the failure message, since it would otherwise
            // not be seen.
            ASSERT_FALSE(outcome.failed) << outcome.out;
            const Instruction* statement = statementOnLine(*outcome.module, 2);
            ASSERT_NE(statement, nullptr);
            EXPECT_EQ(statement->getInstructionType(), c->type);
            EXPECT_EQ(statement->getInstructionSizeInt(), c->size);
            EXPECT_EQ(operandsText(*statement), c->operands);
            EXPECT_EQ(statement->isAssemblerInstruction(), assembler);
            EXPECT_EQ(statement->getSectionName(), "PGM");
        }
    }
};

// In the expected text E, EE and EEE stand for an operand with one, two or three expressions.
// 8(2,3) gives three, and 12(,13) gives three as well, because the omitted middle one becomes
// DEC:0. The parse does not check the number of operands: L with one and LR with four are both
// accepted.
TEST_F(StatementGrammarTest, MachineOperandsAndExpressions)
{
    // A sign binds tighter than multiplication, so -X*Y is MUL(NEG(X),Y), and operators of equal
    // rank group from the left: X-Y+Z is ADD(SUB(X,Y),Z). An asterisk where a term is expected is
    // the location counter, so **2 reads as the counter times 2. A literal is one symbol named by
    // its whole text, which lets =F'1'(2) carry a further expression like any other address.
    const StatementCase cases[] = {
        // operand shapes
        {"         LR    1,2", I_INSTR_LR, 2, "E[DEC:1] | E[DEC:2]"},
        {"         L     1,X+4(R1)", I_INSTR_L, 4, "E[DEC:1] | EE[ADD(SYM:X,DEC:4),SYM:R1]"},
        {"         L     1,8(2,3)", I_INSTR_L, 4, "E[DEC:1] | EEE[DEC:8,DEC:2,DEC:3]"},
        {"         ST    2,12(,13)", I_INSTR_ST, 4, "E[DEC:2] | EEE[DEC:12,DEC:0,DEC:13]"},
        {"         MVC   Q.X,Y", I_INSTR_MVC, 6, "Q.SYM:Q E[SYM:X] | E[SYM:Y]"},
        {"         MVC   Q.X(8),Y", I_INSTR_MVC, 6, "Q.SYM:Q EE[SYM:X,DEC:8] | E[SYM:Y]"},
        {"         MVC   Q.X(8,R1),Y", I_INSTR_MVC, 6, "Q.SYM:Q EEE[SYM:X,DEC:8,SYM:R1] | E[SYM:Y]"},
        {"         MVC   Q.X(,R1),Y", I_INSTR_MVC, 6, "Q.SYM:Q EEE[SYM:X,DEC:0,SYM:R1] | E[SYM:Y]"},
        {"         L     1", I_INSTR_L, 4, "E[DEC:1]"},
        {"         LR    1,2,3,4", I_INSTR_LR, 2, "E[DEC:1] | E[DEC:2] | E[DEC:3] | E[DEC:4]"},
        {"         SAM31", I_INSTR_SAM31, 2, ""},
        // expressions: precedence, associativity, parentheses, signs
        {"         LHI   1,-X*Y", I_INSTR_LHI, 4, "E[DEC:1] | E[MUL(NEG(SYM:X),SYM:Y)]"},
        {"         LHI   1,X-Y+Z", I_INSTR_LHI, 4, "E[DEC:1] | E[ADD(SUB(SYM:X,SYM:Y),SYM:Z)]"},
        {"         LHI   1,X+Y*Z", I_INSTR_LHI, 4, "E[DEC:1] | E[ADD(SYM:X,MUL(SYM:Y,SYM:Z))]"},
        {"         LHI   1,X*Y/Z", I_INSTR_LHI, 4, "E[DEC:1] | E[DIV(MUL(SYM:X,SYM:Y),SYM:Z)]"},
        {"         LHI   1,(X+Y)*Z", I_INSTR_LHI, 4, "E[DEC:1] | E[MUL(ADD(SYM:X,SYM:Y),SYM:Z)]"},
        {"         LHI   1,+X-(-Y)", I_INSTR_LHI, 4, "E[DEC:1] | E[SUB(POS(SYM:X),NEG(SYM:Y))]"},
        {"         BRC   8,*+8", I_INSTR_BRC, 4, "E[DEC:8] | E[ADD(LC:*,DEC:8)]"},
        {"         LHI   1,**2", I_INSTR_LHI, 4, "E[DEC:1] | E[MUL(LC:*,DEC:2)]"},
        // terms
        {"         CLI   0(1),C'IT''S'", I_INSTR_CLI, 4, "EE[DEC:0,DEC:1] | E[CHR:IT'S]"},
        {"         MVI   X,X'FF'", I_INSTR_MVI, 4, "E[SYM:X] | E[HEX:FF]"},
        {"         TM    X,B'10000000'", I_INSTR_TM, 4, "E[SYM:X] | E[BIN:10000000]"},
        {"         LHI   1,G'AB'", I_INSTR_LHI, 4, "E[DEC:1] | E[GRA:AB]"},
        {"         LA    1,L'MSG(1)", I_INSTR_LA, 4, "E[DEC:1] | EE[L'MSG,DEC:1]"},
        {"         L     15,=A(SUB)", I_INSTR_L, 4, "E[DEC:15] | E[SYM:=A(SUB)]"},
        {"         L     15,=F'1'(2)", I_INSTR_L, 4, "E[DEC:15] | EE[SYM:=F'1',DEC:2]"},
        // lengths by format; extended mnemonics take the length of what they stand for
        {"         BR    14", I_INSTR_BR, 2, "E[DEC:14]"},
        {"         NOPR  0", I_INSTR_NOPR, 2, "E[DEC:0]"},
        {"         SVC   13", I_INSTR_SVC, 2, "E[DEC:13]"},
        {"         B     X", I_INSTR_B, 4, "E[SYM:X]"},
        {"         J     X", I_INSTR_J, 4, "E[SYM:X]"},
        {"         JLH   X", I_INSTR_JLH, 4, "E[SYM:X]"},
        {"         JLE   X", I_INSTR_JLE, 4, "E[SYM:X]"},
        {"         JAS   14,X", I_INSTR_JAS, 4, "E[DEC:14] | E[SYM:X]"},
        {"         LARL  1,X", I_INSTR_LARL, 6, "E[DEC:1] | E[SYM:X]"},
        {"         ZAP   P(8),=P'0'", I_INSTR_ZAP, 6, "EE[SYM:P,DEC:8] | E[SYM:=P'0']"},
        {"         TVXDBGREG 1", I_INSTR_TVXDBGREG, 2, "E[DEC:1]"},
        {"         TVXDBGMEM 0(4,1),2", I_INSTR_TVXDBGMEM, 6, "EEE[DEC:0,DEC:4,DEC:1] | E[DEC:2]"},
    };
    // The range is the whole table, and false holds for each row, the two TVXDBG operations
    // included.
    expectStatements(std::begin(cases), std::end(cases), false);
}

// The fields of DATA are, in order, duplication factor, type, program type, length with its unit,
// scale, exponent and nominal values. 3XL2'0' thus reads as factor 3, type X and length 2 in
// bytes, while BL.12 has a length of 12 in bits. An omitted factor is 1, omitted length, scale and
// exponent are 0, and a dash marks a missing program type or nominal value.
TEST_F(StatementGrammarTest, DataConstantOperands)
{
    // A quoted nominal value stays one string even with a comma in it, as in C'A,B', while a list
    // in parentheses gives one expression per item, as in A(X,Y+4). The same letter can be a type
    // or a modifier by its place: in ES(2)E(N)'1.5' the first E is the type, S(2) the scale and
    // E(N) the exponent. A statement written as DS stays a DS even when it has a nominal value, as
    // 2F'0' shows.
    const StatementCase cases[] = {
        {"         DC    F'1'", I_INSTR_DC, 0, "DATA[DATA(DEC:1,F#4,-,DEC:0/byte,DEC:0,DEC:0,[STR:1])]"},
        {"         DS    CL8", I_INSTR_DS, 0, "DATA[DATA(DEC:1,C#0,-,DEC:8/byte,DEC:0,DEC:0,-)]"},
        {"         DC    BL.12'101'", I_INSTR_DC, 0, "DATA[DATA(DEC:1,B#3,-,DEC:12/bit,DEC:0,DEC:0,[STR:101])]"},
        {"         DC    BL.(N)'1'", I_INSTR_DC, 0, "DATA[DATA(DEC:1,B#3,-,SYM:N/bit,DEC:0,DEC:0,[STR:1])]"},
        {"         DS    XL(LN+1)", I_INSTR_DS, 0, "DATA[DATA(DEC:1,X#2,-,ADD(SYM:LN,DEC:1)/byte,DEC:0,DEC:0,-)]"},
        {"         DC    A(X,Y+4)", I_INSTR_DC, 0,
         "DATA[DATA(DEC:1,A#11,-,DEC:0/byte,DEC:0,DEC:0,[SYM:X,ADD(SYM:Y,DEC:4)])]"},
        {"         DC    S(X(12),*)", I_INSTR_DC, 0,
         "DATA[DATA(DEC:1,S#13,-,DEC:0/byte,DEC:0,DEC:0,[SYM:X(DEC:12),LC:*])]"},
        {"         DC    A(L'X,-1)", I_INSTR_DC, 0, "DATA[DATA(DEC:1,A#11,-,DEC:0/byte,DEC:0,DEC:0,[L'X,NEG(DEC:1)])]"},
        {"         DC    3XL2'0'", I_INSTR_DC, 0, "DATA[DATA(DEC:3,X#2,-,DEC:2/byte,DEC:0,DEC:0,[STR:0])]"},
        {"         DC    (N*2)F'1'", I_INSTR_DC, 0,
         "DATA[DATA(MUL(SYM:N,DEC:2),F#4,-,DEC:0/byte,DEC:0,DEC:0,[STR:1])]"},
        {"         DC    FP(X'01')L(2)S3E4'1'", I_INSTR_DC, 0,
         "DATA[DATA(DEC:1,F#4,HEX:01,DEC:2/byte,DEC:3,DEC:4,[STR:1])]"},
        {"         DC    ES(2)E(N)'1.5'", I_INSTR_DC, 0, "DATA[DATA(DEC:1,E#7,-,DEC:0/byte,DEC:2,SYM:N,[STR:1.5])]"},
        {"         DC    C'A,B'", I_INSTR_DC, 0, "DATA[DATA(DEC:1,C#0,-,DEC:0/byte,DEC:0,DEC:0,[STR:A,B])]"},
        {"         DC    C'IT''S'", I_INSTR_DC, 0, "DATA[DATA(DEC:1,C#0,-,DEC:0/byte,DEC:0,DEC:0,[STR:IT'S])]"},
        {"         DC    F'1',H'2'", I_INSTR_DC, 0,
         "DATA[DATA(DEC:1,F#4,-,DEC:0/byte,DEC:0,DEC:0,[STR:1])] | DATA[DATA(DEC:1,H#6,-,DEC:0/byte,DEC:0,DEC:0,[STR:2])]"},
        {"         DC    CA'X',LD'0',QY(X)", I_INSTR_DC, 0,
         "DATA[DATA(DEC:1,CA#19,-,DEC:0/byte,DEC:0,DEC:0,[STR:X])] | "
         "DATA[DATA(DEC:1,LD#39,-,DEC:0/byte,DEC:0,DEC:0,[STR:0])] | "
         "DATA[DATA(DEC:1,QY#36,-,DEC:0/byte,DEC:0,DEC:0,[SYM:X])]"},
        {"         DS    0F", I_INSTR_DS, 0, "DATA[DATA(DEC:0,F#4,-,DEC:0/byte,DEC:0,DEC:0,-)]"},
        // DC with a leading 0 is read by the DS rule: a DC statement when any operand has a
        // nominal value, else a DS statement.
        {"         DC    0F'1'", I_INSTR_DC, 0, "DATA[DATA(DEC:0,F#4,-,DEC:0/byte,DEC:0,DEC:0,[STR:1])]"},
        {"         DC    0F", I_INSTR_DS, 0, "DATA[DATA(DEC:0,F#4,-,DEC:0/byte,DEC:0,DEC:0,-)]"},
        {"         DC    0H,F", I_INSTR_DS, 0,
         "DATA[DATA(DEC:0,H#6,-,DEC:0/byte,DEC:0,DEC:0,-)] | DATA[DATA(DEC:1,F#4,-,DEC:0/byte,DEC:0,DEC:0,-)]"},
        {"         DC    0H'0',X'01'", I_INSTR_DC, 0,
         "DATA[DATA(DEC:0,H#6,-,DEC:0/byte,DEC:0,DEC:0,[STR:0])] | DATA[DATA(DEC:1,X#2,-,DEC:0/byte,DEC:0,DEC:0,[STR:01])]"},
        {"         DC    0F,X'01'", I_INSTR_DC, 0,
         "DATA[DATA(DEC:0,F#4,-,DEC:0/byte,DEC:0,DEC:0,-)] | DATA[DATA(DEC:1,X#2,-,DEC:0/byte,DEC:0,DEC:0,[STR:01])]"},
        {"         DS    2F'0',H", I_INSTR_DS, 0,
         "DATA[DATA(DEC:2,F#4,-,DEC:0/byte,DEC:0,DEC:0,[STR:0])] | DATA[DATA(DEC:1,H#6,-,DEC:0/byte,DEC:0,DEC:0,-)]"},
    };
    expectStatements(std::begin(cases), std::end(cases), true);
}

// Pins how each instruction groups its operands, which differs between them for the same spelling.
// PROCESS X(A,B) gives three separate operands, whereas ACONTROL X(A,B) gives one operand with
// three expressions. Code that walks these operands has to know the instruction first.
TEST_F(StatementGrammarTest, AssemblerInstructionOperands)
{
    // An omitted operand is not treated alike everywhere. EQU X'80',,C'F' keeps a null entry, so
    // the third operand stays at index 2, but ORG X,,4 drops the gap and has 4 at index 1, and END
    // ,X and MNOTE ,X start with X. AINSERT keeps none of its operands.
    const StatementCase cases[] = {
        {"         PROCESS X,Y", I_INSTR_PROCESS, 0, "OPT[SYM:X] | OPT[SYM:Y]"},
        {"         PROCESS X(A,B)", I_INSTR_PROCESS, 0, "OPT[SYM:X] | OPT[SYM:A] | OPT[SYM:B]"},
        {"         ACONTROL X(A,B),Y", I_INSTR_ACONTROL, 0, "OPT[SYM:X,SYM:A,SYM:B] | OPT[SYM:Y]"},
        {"         ADATA 1,2,3,4,X", I_INSTR_ADATA, 0, "OPT[DEC:1] | OPT[DEC:2] | OPT[DEC:3] | OPT[DEC:4] | OPT[SYM:X]"},
        {"         AINSERT X,Y", I_INSTR_AINSERT, 0, ""},
        {"         AMODE 31", I_INSTR_AMODE, 0, "OPT[DEC:31]"},
        {"C        CATTR X(Y),Z", I_INSTR_CATTR, 0, "OPT[SYM:X,SYM:Y] | OPT[SYM:Z]"},
        {"         CCW   1,X,0,8", I_INSTR_CCW, 8, "OPT[DEC:1] | OPT[SYM:X] | OPT[DEC:0] | OPT[DEC:8]"},
        {"         CCW0  1,X,0,8", I_INSTR_CCW0, 8, "OPT[DEC:1] | OPT[SYM:X] | OPT[DEC:0] | OPT[DEC:8]"},
        {"         CCW1  1,X,0,8", I_INSTR_CCW1, 8, "OPT[DEC:1] | OPT[SYM:X] | OPT[DEC:0] | OPT[DEC:8]"},
        {"         CEJECT", I_INSTR_CEJECT, 0, ""},
        {"         CEJECT 10", I_INSTR_CEJECT, 0, "OPT[DEC:10]"},
        {"         CNOP  0,4", I_INSTR_CNOP, 0, "OPT[DEC:0] | OPT[DEC:4]"},
        {"         COPY  MEMBER", I_INSTR_COPY, 0, "OPT[SYM:MEMBER]"},
        {"         CXD", I_INSTR_CXD, 0, ""},
        {"         DROP", I_INSTR_DROP, 0, ""},
        {"         DROP  12,11", I_INSTR_DROP, 0, "OPT[DEC:12] | OPT[DEC:11]"},
        {"         EJECT", I_INSTR_EJECT, 0, ""},
        {"         END", I_INSTR_END, 0, ""},
        {"         END   X", I_INSTR_END, 0, "OPT[SYM:X]"},
        {"         END   ,X", I_INSTR_END, 0, "OPT[SYM:X]"},
        {"         END   X,(A,B,C)", I_INSTR_END, 0, "OPT[SYM:X] | OPT[SYM:A,SYM:B,SYM:C]"},
        {"         ENTRY A,B", I_INSTR_ENTRY, 0, "OPT[SYM:A] | OPT[SYM:B]"},
        {"X        EQU   *-Y", I_INSTR_EQU, 0, "OPT[SUB(LC:*,SYM:Y)]"},
        {"X        EQU   X'80',,C'F'", I_INSTR_EQU, 0, "OPT[HEX:80] | null | OPT[CHR:F]"},
        {"X        EQU   1,2,C'F'", I_INSTR_EQU, 0, "OPT[DEC:1] | OPT[DEC:2] | OPT[CHR:F]"},
        {"         EXTRN A,B(C,D)", I_INSTR_EXTRN, 0, "OPT[SYM:A] | OPT[SYM:B,SYM:C,SYM:D]"},
        {"         WXTRN A", I_INSTR_WXTRN, 0, "OPT[SYM:A]"},
        {"         ISEQ", I_INSTR_ISEQ, 0, ""},
        {"         ISEQ  73,80", I_INSTR_ISEQ, 0, "OPT[DEC:73] | OPT[DEC:80]"},
        {"         MNOTE 4,X", I_INSTR_MNOTE, 0, "OPT[DEC:4] | OPT[SYM:X]"},
        {"         MNOTE ,X", I_INSTR_MNOTE, 0, "OPT[SYM:X]"},
        {"X        OPSYN", I_INSTR_OPSYN, 0, ""},
        {"X        OPSYN Y", I_INSTR_OPSYN, 0, "OPT[SYM:Y]"},
        {"         ORG", I_INSTR_ORG, 0, ""},
        {"         ORG   X", I_INSTR_ORG, 0, "OPT[SYM:X]"},
        {"         ORG   X,,4", I_INSTR_ORG, 0, "OPT[SYM:X] | OPT[DEC:4]"},
        {"         ORG   X,8,4", I_INSTR_ORG, 0, "OPT[SYM:X] | OPT[DEC:8] | OPT[DEC:4]"},
        {"         POP   USING", I_INSTR_POP, 0, "OPT[SYM:USING]"},
        {"         PUSH  USING,PRINT", I_INSTR_PUSH, 0, "OPT[SYM:USING] | OPT[SYM:PRINT]"},
        {"         PUNCH ' ESD X'", I_INSTR_PUNCH, 0, "OPT[STR: ESD X]"},
        {"         RMODE ANY", I_INSTR_RMODE, 0, "OPT[SYM:ANY]"},
        {"         RSECT", I_INSTR_RSECT, 0, ""},
        {"         USING X,12", I_INSTR_USING, 0, "OPT[SYM:X] | OPT[DEC:12]"},
        {"         USING (X,Y),12", I_INSTR_USING, 0, "OPT[SYM:X,SYM:Y] | OPT[DEC:12]"},
        {"W        USING X,12", I_INSTR_USING, 0, "OPT[SYM:X] | OPT[DEC:12]"},
    };
    expectStatements(std::begin(cases), std::end(cases), true);
}

// Builds one source with a line per mnemonic and parses it once, then checks the statements by
// line number. All lines have the operands 1,X whatever the instruction's format, which works
// because the grammar does not tie operand shapes to a machine operation.
TEST_F(StatementGrammarTest, EveryMachineMnemonicOfTheKeywordTable)
{
    // One statement per machine, extended and debug mnemonic the keyword table holds: each
    // gets its own statement kind and a length of 2, 4 or 6 bytes.
    struct Expected {
        const char* name;
        InstructionType type;
    };
    // The two .def files list mnemonics through the macro defined before each include. An entry
    // expands to its name as a string and its statement kind, or to a null name when it is not in
    // the keyword table. The two debug operations come from neither file and are added by hand.
    const Expected mnemonics[] = {
#define TAVIX_MACHINE_OP(NAME, IN_TABLE) {IN_TABLE ? #NAME : nullptr, I_INSTR_##NAME},
#include "common/MachineMnemonics.def"
#undef TAVIX_MACHINE_OP
#define TAVIX_EXTENDED_OP(NAME, IN_TABLE) {IN_TABLE ? #NAME : nullptr, I_INSTR_##NAME},
#include "common/ExtendedMnemonics.def"
#undef TAVIX_EXTENDED_OP
        {"TVXDBGREG", I_INSTR_TVXDBGREG},
        {"TVXDBGMEM", I_INSTR_TVXDBGMEM},
    };
    std::string source = "PGM      CSECT\n";
    std::vector<const Expected*> written;
    for (const Expected& m : mnemonics) {
        // Names outside the keyword table are left out, since they would not be read as their own
        // operation. Keeping the pointers in written makes its index match the source line even
        // though entries were skipped.
        if (m.name != nullptr) {
            source += std::string("         ") + m.name + " 1,X\n";
            written.push_back(&m);
        }
    }
    // The count shows when a list loses or gains an entry, which the loop below could not notice
    // by itself. It is 320 names from the two lists plus the two debug operations, and has to
    // change with them.
    ASSERT_EQ(written.size(), 322u);
    const ParseOutcome outcome = parseSource(source);
    ASSERT_FALSE(outcome.failed) << outcome.out;
    for (size_t i = 0; i < written.size(); ++i) {
        const Instruction* statement = statementOnLine(*outcome.module, static_cast<unsigned>(i + 2));
        ASSERT_NE(statement, nullptr) << written[i]->name;
        EXPECT_EQ(statement->getOpcodeString(), written[i]->name);
        // A name the scanner did not know would still give a statement with the same operation
        // text, but of kind I_INSTR_NOT_FOUND, so the kind has to be checked as well as the text.
        EXPECT_EQ(statement->getInstructionType(), written[i]->type) << written[i]->name;
        const int64_t size = statement->getInstructionSizeInt();
        EXPECT_TRUE(size == 2 || size == 4 || size == 6) << written[i]->name << " " << size;
    }
}

// Column values here follow from the source layout, with the counter at 0 when a line starts and
// each node taking the column after a token.
TEST_F(StatementGrammarTest, NodesArePositionedAtTheirFirstField)
{
    const ParseOutcome outcome = parseSource("PGM      CSECT\n"
                                             "LBL      MVC   Q.X(8),Y\n"
                                             "         MVC   X(8,R1),Q.Y\n"
                                             "N        MACRO1 A,B\n");
    ASSERT_FALSE(outcome.failed) << outcome.out;

    // A named statement stands at its name, an unnamed one at its operation; tokens record the
    // column after themselves.
    const Instruction* named = statementOnLine(*outcome.module, 2);
    EXPECT_EQ(named->getCharPos(), 3u);
    EXPECT_EQ(named->getNameString(), "LBL");
    const Instruction* unnamed = statementOnLine(*outcome.module, 3);
    // Nine blanks and the three letters of MVC make 12.
    EXPECT_EQ(unnamed->getCharPos(), 12u);
    EXPECT_EQ(unnamed->getNameString(), "");

    // A qualified operand with parentheses stands at its qualifier; else at its first expression.
    const Operand* qualified = (*named->getOperandVec())[0];
    // The operand starts at Q in column 16, so its recorded column is that of the qualifier; the X
    // after the period would give 18.
    EXPECT_EQ(qualified->getCharPos(), 16u);
    const Operand* indexed = (*unnamed->getOperandVec())[0];
    EXPECT_EQ(indexed->getCharPos(), 16u);
    const Operand* qualifiedPlain = (*unnamed->getOperandVec())[1];
    // Without parentheses the qualifier is not used for the position: Q ends at 24, the period at
    // 25 and Y, the first expression, at 26.
    EXPECT_EQ(qualifiedPlain->getCharPos(), 26u);

    // The omitted middle of e(,e) is a DECIMAL 0 positioned at e.
    const ParseOutcome omitted = parseSource("PGM      CSECT\n         ST    2,12(,13)\n");
    // A second parse in the same test does not disturb the first module, whose nodes are still
    // read further down; nodes are released only in tear-down.
    const Operand* base = (*statementOnLine(*omitted.module, 2)->getOperandVec())[1];
    const Expression* middle = (*base->getExpressionVec())[1];
    EXPECT_EQ(middle->getLineNo(), 2u);
    // The first operand 2 ends at 16, the comma at 17 and 12 at 19. The omitted expression has no
    // token of its own, so it borrows this position.
    EXPECT_EQ(middle->getCharPos(), 19u);

    // A macro call keeps its operation word only: no name, no operands, no label.
    const Instruction* macro = statementOnLine(*outcome.module, 4);
    ASSERT_NE(macro, nullptr);
    EXPECT_EQ(macro->getInstructionType(), I_INSTR_NOT_FOUND);
    EXPECT_EQ(macro->getOpcodeString(), "MACRO1");
    EXPECT_EQ(macro->getNameString(), "");
    EXPECT_EQ(macro->getOperandVec(), nullptr);
    // The position is still that of the name N in column 1, although the name itself is not kept.
    EXPECT_EQ(macro->getCharPos(), 1u);
    EXPECT_FALSE(macro->isAssemblerInstruction());
    // The label is not entered in the module either, so a lookup cannot lead to the macro call.
    EXPECT_EQ(outcome.module->findInstructionByLabel("N"), nullptr);
}

// Lines of a node and of every node below it, each after the text of the node's kind.
void collectLines(const ASMNode* node, const std::string& what, std::vector<std::string>& lines)
{
    // Adds the entry for this one node; going further down is left to the callers. A null node
    // adds nothing, so optional parts can be passed without a test.
    if (node != nullptr) {
        lines.push_back(what + "@" + std::to_string(node->getLineNo()));
    }
}

void collectExpressionLines(const Expression* expression, std::vector<std::string>& lines)
{
    if (expression == nullptr) {
        return;
    }
    // The node's own entry comes before those of its parts, so in a failure the surrounding
    // expression is listed first.
    collectLines(expression, expressionText(expression), lines);
    // The node's class decides which children exist. An expression of none of these three classes
    // adds just its own entry, so a new class with children needs a branch here or its parts go
    // unchecked.
    if (const auto* term = dynamic_cast<const SimpleExpression*>(expression)) {
        collectLines(term->getToken(), "token " + term->getSimpleString(), lines);
        collectExpressionLines(term->getSubExpr(), lines);
    } else if (const auto* arithmetic = dynamic_cast<const ArithmeticExpression*>(expression)) {
        collectExpressionLines(arithmetic->getLeft(), lines);
        collectExpressionLines(arithmetic->getRight(), lines);
    } else if (const auto* data = dynamic_cast<const DataExpression*>(expression)) {
        // Parts left out of the source are included, because the parser fills some of them with
        // default values. The factor 1 and length 0 of a plain F are such nodes, and they have to
        // carry a line too.
        const Expression* parts[] = {data->getDuplicationFactor(), data->getDataType(), data->getProgramType(),
                                     data->getLengthModifier(), data->getScaleModifier(), data->getExponentModifier()};
        for (const Expression* part : parts) {
            collectExpressionLines(part, lines);
        }
        // The list is null for an operand without a nominal value, such as the F of a DS.
        if (data->getNominalValueExprList() != nullptr) {
            for (const Expression* value : *data->getNominalValueExprList()) {
                collectExpressionLines(value, lines);
            }
        }
    }
}

// Every node of a statement, omitted parts and all later operands included, stands on the
// statement's line, so that messages tied to any of them name that line.
TEST_F(StatementGrammarTest, EveryNodeOfAStatementCarriesItsLine)
{
    // The rows favour nodes that no source token stands for and nodes after the first operand. DS
    // F,H needs a default factor, length, scale and exponent for each of its two operands, and
    // 12(,13) needs a zero for the gap.
    const char* const statements[] = {
        "         DS    F,H",
        "         DS    2F,XL(N)S2E3,H",
        "         DC    F'1',2H'2',A(X,-1,*)",
        "         DC    0H'0',X'01',FP(1)'2'",
        "         DC    0F,CL(N)'A'",
        "         ST    2,12(,13)",
        "         MVC   Q.X(,R1),Y",
        "X        EQU   *-Y,4",
        "         L     1,=F'1'",
        "         CSECT",
        "         USING (X,Y),12",
    };
    for (const char* text : statements) {
        SCOPED_TRACE(text);
        const ParseOutcome outcome = parseSource(std::string("PGM      CSECT\n         LR    1,2\n") + text + "\n");
        ASSERT_FALSE(outcome.failed) << outcome.out;
        const Instruction* statement = statementOnLine(*outcome.module, 3);
        ASSERT_NE(statement, nullptr);
        std::vector<std::string> lines;
        collectLines(statement->getOpcode(), "operation", lines);
        // The operation node and its token record their positions separately, so each gets an
        // entry.
        collectLines(statement->getOpcode()->getToken(), "operation token", lines);
        // The operand list is null for a statement without operands, such as the CSECT row.
        if (statement->getOperandVec() != nullptr) {
            for (const Operand* operand : *statement->getOperandVec()) {
                collectLines(operand, operandText(operand), lines);
                // An operand itself can be null, as EQU gives for an omitted middle one, and then
                // there is nothing below it to visit. The qualifier may be null as well, which the
                // collecting function accepts.
                if (operand != nullptr) {
                    collectExpressionLines(operand->getQualifier(), lines);
                    for (const Expression* expression : *operand->getExpressionVec()) {
                        collectExpressionLines(expression, lines);
                    }
                }
            }
        }
        for (const std::string& line : lines) {
            // Searches from the end because the node's text may contain an @ of its own, as
            // symbols allow it. The last one is the separator added before the line number, so
            // MUL(LC:*,DEC:2)@3 leaves @3 for the comparison.
            EXPECT_EQ(line.substr(line.rfind('@')), "@3") << line;
        }
    }
}

} // namespace
} // namespace tavix::test
