// Syntax-tree nodes: constructors, text getters, copies, literal statements, EQU types.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "AstFixture.h"
#include "assembler/AST/ArithmeticExpression.h"
#include "assembler/AST/DataExpression.h"
#include "assembler/AST/Instruction.h"
#include "assembler/AST/NodePool.h"
#include "assembler/AST/Operand.h"
#include "assembler/AST/SimpleExpression.h"
#include "assembler/AST/Token.h"
#include "assembler/AST/TypeRefExpression.h"
#include "assembler/AST/Word.h"

using namespace tavix;
using namespace tavix::assembler;

namespace {

class SyntaxTreeTest : public AstTest {
protected:
    Token* tok(const std::string& text, uint32_t line = 3) {
        return newNode<Token>("temp", line, 5, static_cast<uint32_t>(text.size()), text);
    }
    // Makes two tokens of the same text: the first only gives the word its location, the second is
    // its content.
    Word* word(const std::string& text) { return newNode<Word>(tok(text), tok(text)); }
    SimpleExpression* term(const std::string& text, SimpleExpression::SimpleType kind = SimpleExpression::DECIMAL) {
        Token* t = tok(text);
        return newNode<SimpleExpression>(t, kind, t, nullptr);
    }
    // Builds a constant of type F in which only the nominal values vary. A null list stands for a
    // constant without values, as in a DS.
    DataExpression* constant(ExpressionVec* nominals) {
        return newNode<DataExpression>(tok("F"), I_TYPE_F, I_LENGTH_NONE, nullptr, term("F", SimpleExpression::OPTION),
                                       nullptr, nullptr, nullptr, nullptr, nominals);
    }
    Instruction* statement(InstructionType type, Word* name, Word* opcode) {
        const ASMNode* at = name != nullptr ? static_cast<ASMNode*>(name) : opcode;
        return newNode<Instruction>(at, type, name, opcode, nullptr, 4);
    }
};

TEST_F(SyntaxTreeTest, NewInstructionHasInitialValuesAndEmptyMissingFields) {
    // With neither name nor operation the text getters have nothing to read and must return empty
    // strings. The size of 4 comes from the helper, not from the operation.
    Instruction* inst = statement(I_INSTR_LA, nullptr, nullptr);
    EXPECT_EQ(inst->getTypeAttribute(), I_TYPE_NONE);
    EXPECT_FALSE(inst->isTranslated());
    EXPECT_FALSE(inst->isAssemblerInstruction());
    EXPECT_FALSE(inst->isCsect());
    EXPECT_EQ(inst->getElementSize(), 0u);
    EXPECT_EQ(inst->getLocationCounterInt(), 0);
    EXPECT_EQ(inst->getInstructionSizeInt(), 4);
    EXPECT_EQ(inst->getSectionName(), "");
    EXPECT_EQ(inst->getNameString(), "");
    EXPECT_EQ(inst->getOpcodeString(), "");
    EXPECT_EQ(inst->getOperandVec(), nullptr);
    EXPECT_EQ(inst->getLineNo(), 0u);
}

TEST_F(SyntaxTreeTest, MissingPartsGiveEmptyText) {
    // Each node here lacks the part its getter reads, so the getters have to cope with null and
    // give an empty text.
    EXPECT_EQ(newNode<Word>(nullptr, nullptr)->getString(), "");
    EXPECT_EQ(newNode<TypeRefExpression>(nullptr, I_ATTR_LENGTH, nullptr)->getSymbol(), "");
    auto* noToken = newNode<SimpleExpression>(nullptr, SimpleExpression::ORDINARY_SYMBOL, nullptr, nullptr);
    EXPECT_EQ(noToken->getSimpleString(), "");
    // A term without a token can still be given a text later.
    noToken->setSimpleString("X");
    EXPECT_EQ(noToken->getSimpleString(), "X");
    auto* bare = newNode<DataExpression>(nullptr, I_TYPE_C, I_LENGTH_NONE, nullptr, nullptr, nullptr, nullptr,
                                         nullptr, nullptr, nullptr);
    EXPECT_EQ(bare->getDataTypeString(), "");
    EXPECT_EQ(bare->getProgramTypeString(), "");
}

TEST_F(SyntaxTreeTest, NodeFromParentTakesLocationButNotFileName) {
    Token* parent = newNode<Token>("src.asmi", 7, 12, 3, "ABC");
    // The first argument gives the location, the second the text. The file name "src.asmi" is not
    // taken over.
    Word* child = newNode<Word>(parent, parent);
    EXPECT_EQ(child->getLineNo(), 7u);
    EXPECT_EQ(child->getCharPos(), 12u);
    EXPECT_EQ(child->getLength(), 3u);
    EXPECT_EQ(child->getFileName(), "");
    EXPECT_EQ(newNode<Token>(nullptr, "X")->getLineNo(), 0u);
}

TEST_F(SyntaxTreeTest, TokenTextAccessors) {
    Token* t = newNode<Token>("LA");
    // This is a reference to the token's own text, so it shows LR after setData, while the string
    // copied on the next line keeps LA. Callers that need the old text must copy it.
    const std::string& stored = t->getString();
    std::string copy = t->getData();
    t->setData("LR");
    EXPECT_EQ(stored, "LR");
    EXPECT_EQ(copy, "LA");
}

TEST_F(SyntaxTreeTest, UnaryMinusKeepsOperandLeft) {
    SimpleExpression* x = term("X", SimpleExpression::ORDINARY_SYMBOL);
    // The only operand of a unary operator is on the left and the right side is null, so code
    // walking the tree must test the right side first.
    auto* neg = newNode<ArithmeticExpression>(x, ArithmeticExpression::UNARY_MINUS, x, nullptr);
    EXPECT_EQ(neg->getExpressionTypeEnum(), Expression::ARITHMETIC);
    EXPECT_EQ(neg->getArithmeticType(), ArithmeticExpression::UNARY_MINUS);
    EXPECT_EQ(neg->getLeft(), x);
    EXPECT_EQ(neg->getRight(), nullptr);
}

TEST_F(SyntaxTreeTest, OptionTermFromText) {
    auto* option = newNode<SimpleExpression>(std::string("NOGEN"));
    EXPECT_EQ(option->getSimpleType(), SimpleExpression::OPTION);
    EXPECT_EQ(option->getExpressionTypeEnum(), Expression::SIMPLE);
    EXPECT_EQ(option->getSimpleString(), "NOGEN");
    EXPECT_EQ(option->getLineNo(), 0u);
    EXPECT_EQ(option->getSubExpr(), nullptr);
}

TEST_F(SyntaxTreeTest, LiteralStatementHoldsTheConstant) {
    auto* nominals = newNode<ExpressionVec>(ExpressionVec{term("'1'", SimpleExpression::QUOTED_STRING)});
    DataExpression* literal = constant(nominals);
    Token* at = tok("R1", 9);
    // This constructor wraps the constant in a complete DC statement: the literal's text becomes
    // the name, and the single operand is of the data kind and holds the constant. The size starts
    // at 0.
    auto* inst = newNode<Instruction>(at, std::string("=F'1'"), literal);

    EXPECT_EQ(inst->getNameString(), "=F'1'");
    EXPECT_EQ(inst->getOpcodeString(), "DC");
    EXPECT_EQ(inst->getInstructionType(), I_INSTR_DC);
    EXPECT_EQ(inst->getInstructionSizeInt(), 0);
    EXPECT_EQ(inst->getLineNo(), 9u);
    ASSERT_NE(inst->getOperandVec(), nullptr);
    ASSERT_EQ(inst->getOperandVec()->size(), 1u);
    Operand* operand = inst->getOperandVec()->front();
    EXPECT_EQ(operand->getOperandType(), I_OPER_DATA);
    EXPECT_EQ(operand->getQualifier(), nullptr);
    ASSERT_EQ(operand->getExpressionVec()->size(), 1u);
    EXPECT_EQ(operand->getExpressionVec()->front(), literal);
    EXPECT_EQ(inst->getOpcode()->getLineNo(), literal->getLineNo());
}

TEST_F(SyntaxTreeTest, CopySharesNodesButNotFields) {
    auto* operands = newNode<OperandVec>();
    Instruction* original = newNode<Instruction>(tok("LBL"), I_INSTR_LA, word("LBL"), word("LA"), operands, 4);
    original->setSectionName("MAIN");
    original->setLocationCounter(8);
    original->setCsect(true);
    {
        // The copy shares the operand list and the word nodes but has its own section name and
        // location counter. It ends with this block, and the checks after the block show that
        // neither its changes nor its destruction reach the original.
        Instruction copy(*original);
        EXPECT_EQ(copy.getOperandVec(), operands);
        EXPECT_EQ(copy.getOpcode(), original->getOpcode());
        EXPECT_EQ(copy.getSectionName(), "MAIN");
        EXPECT_EQ(copy.getLineNo(), 3u);
        EXPECT_TRUE(copy.isCsect());
        copy.setLocationCounter(100);
        copy.setSectionName("OTHER");
        EXPECT_EQ(copy.getLocationCounterInt(), 100);
    }
    EXPECT_EQ(original->getLocationCounterInt(), 8);
    EXPECT_EQ(original->getSectionName(), "MAIN");
    EXPECT_EQ(original->getNameString(), "LBL");
    EXPECT_EQ(original->getOpcodeString(), "LA");
    EXPECT_EQ(original->getOperandVec(), operands);
}

TEST_F(SyntaxTreeTest, NominalValueString) {
    SimpleExpression* x = term("X", SimpleExpression::ORDINARY_SYMBOL);
    // Text and first expression are checked separately, because a list can have a first value that
    // yields no text.
    struct Case {
        const char* what;
        ExpressionVec* nominals;
        std::string text;
        bool hasFirst;
    };
    // Only a simple term in first place gives text, with its quotes kept: 'AB' is returned and the
    // X behind it is ignored. Arithmetic, an attribute reference or a term without a token gives
    // an empty string, though the first expression is still there.
    const Case cases[] = {
        {"no list (DS)", nullptr, "", false},
        {"empty list", newNode<ExpressionVec>(), "", false},
        {"quoted term", newNode<ExpressionVec>(ExpressionVec{term("'AB'", SimpleExpression::QUOTED_STRING), x}),
         "'AB'", true},
        {"arithmetic first",
         newNode<ExpressionVec>(ExpressionVec{newNode<ArithmeticExpression>(x, ArithmeticExpression::ADD, x, x)}), "",
         true},
        {"attribute reference first",
         newNode<ExpressionVec>(ExpressionVec{newNode<TypeRefExpression>(x, I_ATTR_LENGTH, tok("X"))}), "", true},
        {"term without token",
         newNode<ExpressionVec>(
             ExpressionVec{newNode<SimpleExpression>(x, SimpleExpression::ORDINARY_SYMBOL, nullptr, nullptr)}),
         "", true},
    };
    for (const Case& c : cases) {
        DataExpression* data = constant(c.nominals);
        EXPECT_EQ(data->getNominalValueString(), c.text) << c.what;
        EXPECT_EQ(data->getNominalValueExpr() != nullptr, c.hasFirst) << c.what;
    }
}

TEST_F(SyntaxTreeTest, EquTypeAttribute) {
    struct Case {
        int64_t value;
        bool accepted;
        DataType type;
    };
    // The value is taken as a character code, and only certain capital letters are accepted: E and
    // a small f are not. 70 + 256 = 326 has the same low byte as F, so the whole 64-bit value has
    // to be compared before any narrowing. A refused value leaves the type at I_TYPE_NONE.
    const Case cases[] = {
        {'A', true, I_TYPE_A}, {'B', true, I_TYPE_B}, {'C', true, I_TYPE_C}, {'D', true, I_TYPE_D},
        {'F', true, I_TYPE_F}, {'H', true, I_TYPE_H}, {'L', true, I_TYPE_L}, {'X', true, I_TYPE_X},
        {'E', false, I_TYPE_NONE}, {'f', false, I_TYPE_NONE}, {0, false, I_TYPE_NONE},
        {-1, false, I_TYPE_NONE}, {70 + 256, false, I_TYPE_NONE}, {INT64_MIN, false, I_TYPE_NONE},
    };
    for (const Case& c : cases) {
        Instruction* equ = statement(I_INSTR_EQU, word("SYM"), word("EQU"));
        EXPECT_EQ(equ->evalAndSetTypeAttribute(c.value), c.accepted) << c.value;
        EXPECT_EQ(equ->getTypeAttribute(), c.type) << c.value;
    }
    // The code of F is accepted for an EQU but refused here, as the statement is a DC; its type
    // stays unset.
    Instruction* notEqu = statement(I_INSTR_DC, word("SYM"), word("DC"));
    EXPECT_FALSE(notEqu->evalAndSetTypeAttribute('F'));
    EXPECT_EQ(notEqu->getTypeAttribute(), I_TYPE_NONE);
}

TEST_F(SyntaxTreeTest, BuildInformLine) {
    Instruction* inst = statement(I_INSTR_LA, nullptr, word("LA"));
    inst->setSectionName("MAIN");
    testing::internal::CaptureStdout();
    inst->printInstructionBuildInform();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "+ building section .asmi source line: 3 (MAIN: LA)\n");
}

TEST_F(SyntaxTreeTest, ReleaseEmptiesThePool) {
    // The word is made only to fill the pool. Pointers to pooled nodes are invalid after the
    // release, so the last check makes a new word.
    word("A");
    EXPECT_GT(NodePool::size(), 0u);
    NodePool::release();
    EXPECT_EQ(NodePool::size(), 0u);
    EXPECT_EQ(word("B")->getString(), "B");
}

} // namespace
