// Instructions: kinds, labels, printing, optional lists and DC/DS records.

#include <gtest/gtest.h>

#include "AstTestSupport.h"

using namespace tavix::preprocessor;

namespace tavix::test {
namespace {

// Checks instruction objects without a parser: they are built directly through their constructors
// and read back through getters. Several classes redeclare getType, getLabel or toString, so the
// static type decides which answer comes back, and the tests cast to Instruction or
// ProcInstruction to reach the broader one. List accessors are called inside captureErrors because
// begin and end report a null list. A separate test covers overwrite, which replaces the contents
// of a DC/DS record.
IdentSeqExpression* seq(const std::string& name) { return new IdentSeqExpression(pos(), name); }
IdentVarExpression* var(const std::string& name) { return new IdentVarExpression(pos(), name); }
LitExpression* num(const std::string& digits) { return new LitExpression(pos(), LIT_TYPE_NUMERIC, digits); }

struct KindCase {
    const char* name;
    Instruction* inst;
    InstType kind;
    std::string printed;  // Instruction::toString
    std::string label;    // Instruction::getLabel
};

// The rows fix two rules. The base toString prints a name for some kinds and [Type : ERROR] for
// others, here macro calls, DC records, lone variables and comments. The base getLabel returns
// text that starts with a dot: .SEQ is returned, LOOP and NAME give an empty string, and a
// sequence symbol .A takes precedence over the text .B.
TEST(AstInstructionTest, KindsLabelsAndPrinting) {
    const KindCase cases[] = {
        {"block marker", new Instruction(pos(), INST_TYPE_DUMMY), INST_TYPE_DUMMY, "[Type : DUMMY]", ""},
        {"untagged", new Instruction(pos(), INST_TYPE_NONE), INST_TYPE_NONE, "[Type : NONE]", ""},
        {"model", new ModelInstruction(pos(), "LOOP", "MVC", "A,B", MODEL_TYPE_NORMAL), INST_TYPE_MODEL,
         "[Type : MODEL]", ""},
        {"model with sequence name", new ModelInstruction(pos(), ".SEQ", "LR", "1,2", MODEL_TYPE_NORMAL),
         INST_TYPE_MODEL, "[Type : MODEL]", ".SEQ"},
        {"macro call", new MCallInstruction(pos(), "MAC", nullptr, nullptr), INST_TYPE_MCALL, "[Type : ERROR]", ""},
        {"macro header", new MacroHeaderInstruction(pos()), INST_TYPE_MACRO, "[Type : MACRO]", ""},
        {"mend", new MacroEndInstruction(pos(), seq(".END")), INST_TYPE_MACRO, "[Type : MACRO]", ".END"},
        {"anop", new AnopInstruction(pos(), seq(".L1")), INST_TYPE_PROC, "[Type : PROC]", ".L1"},
        {"copy", new CopyInstruction(pos(), "MEMBER", nullptr, seq(".C")), INST_TYPE_PROC, "[Type : PROC]", ".C"},
        {"set", new SetInstruction(pos(), SET_TYPE_A, var("&A"), num("1")), INST_TYPE_PROC, "[Type : PROC]", ""},
        {"declaration", new DeclInstruction(pos(), DECL_TYPE_LCLA, nullptr, new DeclItemList()), INST_TYPE_DECL,
         "[Type : DECL]", ""},
        {"dc", new DCDSInstruction(pos(), DCDS_TYPE_DC, "X", DC_TYPE_F, 3, -1, -1, -1, false, "'1'"), INST_TYPE_DC,
         "[Type : ERROR]", ""},
        {"variable alone", new ContainsVarInstruction(pos(), var("&V")), INST_TYPE_CONTAINS_VAR, "[Type : ERROR]",
         ""},
        {"comment", new CommentInstruction(pos(), "*", "GENERATED", ""), INST_TYPE_COMMENT, "[Type : ERROR]", ""},
        {"label text without dot", new Instruction(pos(), INST_TYPE_DUMMY, nullptr, "NAME"), INST_TYPE_DUMMY,
         "[Type : DUMMY]", ""},
        {"sequence symbol wins", new Instruction(pos(), INST_TYPE_DUMMY, seq(".A"), ".B"), INST_TYPE_DUMMY,
         "[Type : DUMMY]", ".A"},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.inst->getType(), c.kind);
        EXPECT_EQ(c.inst->toString(), c.printed);
        EXPECT_EQ(c.inst->getLabel(), c.label);
        // A new instruction is unlinked, so next and parent are null at this point.
        EXPECT_EQ(c.inst->getNext(), nullptr);
        EXPECT_EQ(c.inst->getParent(), nullptr);
    }
}

// Both classes join name, operation and operand with single blanks and trim nothing, so an empty
// field still leaves its blank. An empty name with BR and 14 gives a leading blank, and three
// empty fields give two blanks.
TEST(AstInstructionTest, ModelAndCommentPrintTheirFields) {
    struct Case {
        std::string name, operation, operand, printed;
    } cases[] = {
        {"LOOP", "MVC", "A,B", "LOOP MVC A,B"},
        {"", "BR", "14", " BR 14"},
        {"", "", "", "  "},
        {"X", "DS", "", "X DS "},
    };
    for (const Case& c : cases) {
        ModelInstruction model(pos(), c.name, c.operation, c.operand, MODEL_TYPE_NORMAL);
        CommentInstruction comment(pos(), c.name, c.operation, c.operand);
        EXPECT_EQ(model.toString(), c.printed);
        EXPECT_EQ(comment.toString(), c.printed);
        EXPECT_EQ(model.getNameField(), c.name);
        EXPECT_EQ(comment.getOperandField(), c.operand);
        EXPECT_EQ(model.getType(), MODEL_TYPE_NORMAL);
        EXPECT_EQ(static_cast<Instruction&>(model).toString(), "[Type : MODEL]");
    }
}

// Tags sit on three levels, each read through a different static type: INST_TYPE_PROC from
// Instruction, PROC_TYPE_SET from ProcInstruction and SET_TYPE_B from SetInstruction. The table
// stores ProcInstruction pointers to get the middle one.
TEST(AstInstructionTest, SecondLevelTags) {
    Node* at = pos();
    struct Case {
        ProcInstruction* inst;
        ProcInstType kind;
    } cases[] = {
        {new SetInstruction(at, SET_TYPE_C, var("&C"), num("1")), PROC_TYPE_SET},
        {new ActrInstruction(at, seq(".A"), num("100")), PROC_TYPE_ACTR},
        {new AgoInstruction(at, nullptr, new IdentSeqList{seq(".L")}, nullptr), PROC_TYPE_AGO},
        {new AifInstruction(at, nullptr, new AifOperandVec()), PROC_TYPE_AIF},
        {new AnopInstruction(at, nullptr), PROC_TYPE_ANOP},
        {new MacroExitInstruction(at, nullptr), PROC_TYPE_MEXIT},
        {new MnoteInstruction(at, num("1"), nullptr, true, nullptr), PROC_TYPE_MNOTE},
        {new OpsynInstruction(at, new IdentOrdExpression(at, "X"), nullptr), PROC_TYPE_OPSYN},
        {new CopyInstruction(at, "", var("&M"), nullptr), PROC_TYPE_COPY},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.inst->getType(), c.kind);
        EXPECT_EQ(static_cast<Instruction*>(c.inst)->getType(), INST_TYPE_PROC);
    }
    // A SetInstruction can be given one source expression or a vector of them. Built from a
    // vector, its getSource is null, so callers have to test for that and use getSourceVec
    // instead.
    SetInstruction set(at, SET_TYPE_B, var("&B"), new ExprVec{num("1"), num("0")});
    EXPECT_EQ(set.getType(), SET_TYPE_B);
    EXPECT_EQ(static_cast<ProcInstruction&>(set).getType(), PROC_TYPE_SET);
    EXPECT_EQ(set.getSource(), nullptr);
    ASSERT_NE(set.getSourceVec(), nullptr);
    EXPECT_EQ(set.getSourceVec()->size(), 2u);

    MacroProtoInstruction proto(at, "MAC", var("&NAME"), nullptr);
    EXPECT_EQ(proto.getType(), MACRO_TYPE_PROTO);
    EXPECT_EQ(proto.getMacroName(), "MAC");
    // Header and end share INST_TYPE_MACRO, so this finer tag is what separates them.
    EXPECT_EQ(MacroHeaderInstruction(at).getType(), MACRO_TYPE_HEAD);
    EXPECT_EQ(MacroEndInstruction(at, nullptr).getType(), MACRO_TYPE_END);

    DeclInstruction decl(at, DECL_TYPE_GBLC, seq(".D"), new DeclItemList{new DeclareItem(at, "&G", num("10"))});
    EXPECT_EQ(decl.getType(), DECL_TYPE_GBLC);
    // DeclInstruction::getLabel returns the sequence symbol object, while the base version returns
    // its text; the cast below selects the second.
    EXPECT_EQ(decl.getLabel()->getData(), ".D");
    EXPECT_EQ(static_cast<Instruction&>(decl).getLabel(), ".D");
    EXPECT_EQ((*decl.getItemListBegin())->getDimension()->getData(), "10");
}

// Size, begin and end of every optional list, absent and present.
TEST(AstInstructionTest, AbsentListsAreEmptyRangesWithRecord) {
    // size and walk are stored as functions so that they run inside captureErrors, where their
    // records can be counted. expectRecords is the total over size, begin and end: two for an
    // absent list, none for a present one.
    struct Case {
        const char* name;
        std::function<size_t()> size;
        std::function<ptrdiff_t()> walk;  // distance begin..end
        size_t expectSize;
        size_t expectRecords;
    };
    auto* protoNone = new MacroProtoInstruction(pos(), "MAC", nullptr, nullptr);
    auto* protoTwo = new MacroProtoInstruction(
        pos(), "MAC", nullptr,
        new MacroParamList{new MacroParameter(pos(), var("&A"), nullptr),
                           new MacroParameter(pos(), var("&K"), new MacroParamValue(pos(), "DFLT"))});
    // A call given a null list is the exception: it ends up with an empty list of its own, as the
    // checks after the loop confirm, so walking it reports nothing.
    auto* callNone = new MCallInstruction(pos(), "MAC", nullptr, nullptr);
    auto* declNone = new DeclInstruction(pos(), DECL_TYPE_LCLB, nullptr, nullptr);
    auto* aifNone = new AifInstruction(pos(), nullptr, nullptr);
    auto* aifOne = new AifInstruction(pos(), nullptr, new AifOperandVec{new AifOperand(pos(), num("1"), seq(".L"))});
    auto* agoNone = new AgoInstruction(pos(), nullptr, nullptr, nullptr);
    auto* valueNone = new MacroParamValue(pos(), "X");
    const Case cases[] = {
        {"prototype without parameters", [=] { return protoNone->getParameterListSize(); },
         [=] { return std::distance(protoNone->getParameterListBegin(), protoNone->getParameterListEnd()); }, 0, 2},
        {"prototype with parameters", [=] { return protoTwo->getParameterListSize(); },
         [=] { return std::distance(protoTwo->getParameterListBegin(), protoTwo->getParameterListEnd()); }, 2, 0},
        {"call without arguments", [=] { return callNone->getParameterListSize(); },
         [=] { return std::distance(callNone->getParameterListBegin(), callNone->getParameterListEnd()); }, 0, 0},
        {"declaration without items", [=] { return declNone->getItemListSize(); },
         [=] { return std::distance(declNone->getItemListBegin(), declNone->getItemListEnd()); }, 0, 2},
        {"aif without operands", [=] { return aifNone->getOperandVecSize(); },
         [=] { return std::distance(aifNone->getOperandVecBegin(), aifNone->getOperandVecEnd()); }, 0, 2},
        {"aif with one operand", [=] { return aifOne->getOperandVecSize(); },
         [=] { return std::distance(aifOne->getOperandVecBegin(), aifOne->getOperandVecEnd()); }, 1, 0},
        {"ago without targets", [=] { return agoNone->getTargetListSize(); },
         [=] { return std::distance(agoNone->getTargetListBegin(), agoNone->getTargetListEnd()); }, 0, 2},
        {"plain value", [=] { return valueNone->getValueListSize(); },
         [=] { return std::distance(valueNone->getValueListBegin(), valueNone->getValueListEnd()); }, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // -1 matches no expected size, so a walk that did not run would be noticed.
        ptrdiff_t distance = -1;
        ErrorCapture errors = captureErrors([&] {
            EXPECT_EQ(c.size(), c.expectSize);
            distance = c.walk();
        });
        EXPECT_EQ(distance, static_cast<ptrdiff_t>(c.expectSize));
        EXPECT_EQ(errors.records.size(), c.expectRecords);
        for (size_t i = 0; i < errors.records.size(); ++i) {
            EXPECT_EQ(errors.records[i], "Null Reference");
            EXPECT_EQ(errors.codes[i], -1);
        }
        // The same messages also go to stderr, one line each, and a quiet row must leave stderr
        // empty.
        EXPECT_EQ(errors.stderrText, c.expectRecords ? "Null Reference\nNull Reference\n" : "");
    }
    ASSERT_NE(callNone->getParameterList(), nullptr);
    EXPECT_TRUE(callNone->getParameterList()->empty());
}

// overwrite replaces values and does not merge them: the duplication of 3 becomes -1 and the
// nominal value becomes an empty string. Position and next pointer belong to the receiver and are
// kept, so a record can be updated without relinking the chain.
TEST(AstInstructionTest, DCDSFieldsAndOverwrite) {
    Node at("P.asm", 3, 1, 3, 20);
    DCDSInstruction first(&at, DCDS_TYPE_DC, "X", DC_TYPE_F, 3, -1, -1, -1, false, "F'1'");
    // The Node address is a marker compared again after overwrite; it is not an Instruction, so
    // nothing may follow it.
    first.setNext(reinterpret_cast<Instruction*>(&at));
    // After the operand type come duplication -1, length 12, scale 2, exponent 5 and the
    // bit-length flag. All five differ from those in first, so the getters below show whose value
    // they return.
    DCDSInstruction second(pos(9), DCDS_TYPE_DS, "X", DC_TYPE_C, -1, 12, 2, 5, true, "");
    first.overwrite(&second);
    EXPECT_EQ(first.getType(), DCDS_TYPE_DS);
    EXPECT_EQ(first.getName(), "X");
    EXPECT_EQ(first.getOperandType(), DC_TYPE_C);
    EXPECT_EQ(first.getDuplication(), -1);
    EXPECT_EQ(first.getLength(), 12);
    EXPECT_EQ(first.getScale(), 2);
    EXPECT_EQ(first.getExponent(), 5);
    EXPECT_TRUE(first.getIsBitLength());
    EXPECT_EQ(first.getNominalValue(), "");
    // Own position and chain stay.
    EXPECT_EQ(first.getLocString(), "(3.1-3.20)");
    EXPECT_EQ(first.getNext(), reinterpret_cast<Instruction*>(&at));

    DCDSInstruction unnamed(pos(), DCDS_TYPE_NONE, "", DC_TYPE_A, -1, -1, -1, -1, false, "");
    unnamed.setType(DCDS_TYPE_DC);
    unnamed.setName("Y");
    EXPECT_EQ(unnamed.getType(), DCDS_TYPE_DC);
    EXPECT_EQ(unnamed.getName(), "Y");
    // The attribute texts are empty here; setting type and name does not derive them.
    EXPECT_EQ(unnamed.getAttrLength(), "");
    EXPECT_EQ(unnamed.getAttrType(), "");
    EXPECT_EQ(unnamed.getAttrScale(), "");
    EXPECT_EQ(unnamed.getAttrInteger(), "");
    // These fix the numeric values of three enumerators, so inserting a type in a way that shifts
    // them fails here.
    EXPECT_EQ(DC_TYPE_C, 1);
    EXPECT_EQ(DC_TYPE_LQ, 32);
    EXPECT_EQ(DC_TYPE_SY, 40);
}

// For the message, the subject and the name field, the getters hand back the very pointers given
// to the constructors, not copies.
TEST(AstInstructionTest, OperandsOfStatements) {
    Node* at = pos(4, 1, 30);
    auto* message = new LitExpression(at, LIT_TYPE_QUOTE_NONE, "TEXT");
    MnoteInstruction mnote(at, message, num("8"), false, seq(".M"));
    EXPECT_EQ(mnote.getMessage(), message);
    // The operand keeps its own position: num builds at the default pos(), 1.1-1.2, although the
    // statement sits at 4.1-4.30.
    EXPECT_EQ(mnote.getSeverity()->getLocString(), "(1.1-1.2)");
    EXPECT_FALSE(mnote.getIsAstar());
    EXPECT_EQ(mnote.getLabel()->getData(), ".M");

    auto* targets = new IdentSeqList{seq(".L1"), seq(".L2")};
    AgoInstruction ago(at, nullptr, targets, var("&I"));
    EXPECT_EQ(ago.getTargetListSize(), 2u);
    EXPECT_EQ((*ago.getTargetListBegin())->getData(), ".L1");
    // Without a sequence symbol the subclass getter returns null but the base getter an empty
    // string, so callers of the subclass version need a null check.
    EXPECT_EQ(ago.getLabel(), nullptr);
    EXPECT_EQ(static_cast<Instruction&>(ago).getLabel(), "");

    CopyInstruction copy(at, "", var("&MEM"), nullptr);
    // A member named by a variable leaves the member text empty; the name has to come from
    // getMemberVar.
    EXPECT_EQ(copy.getMember(), "");
    EXPECT_EQ(copy.getMemberVar()->getData(), "&MEM");

    auto* subject = new IdentVarExpression(at, "&V");
    OpsynInstruction opsyn(at, subject, new IdentOrdExpression(at, "MVC"));
    EXPECT_EQ(opsyn.getSubject(), subject);
    EXPECT_EQ(opsyn.getObject()->getData(), "MVC");

    ContainsVarInstruction alone(at, var("&X"));
    EXPECT_EQ(alone.getIdent()->getData(), "&X");
    EXPECT_EQ(alone.getLocString(), "(4.1-4.30)");

    auto* nameField = new IdentOrdExpression(at, "LBL");
    MCallInstruction call(at, "MAC", nameField,
                          new MacroParamList{new MacroParameter(at, nullptr, new MacroParamValue(at, "A"))});
    EXPECT_EQ(call.getNameField(), nameField);
    EXPECT_EQ(call.getMacroName(), "MAC");
    EXPECT_EQ(call.getParameterListSize(), 1u);
    // A positional argument has no parameter name, so getParam is null and callers must test it
    // before reading a name.
    EXPECT_EQ((*call.getParameterListBegin())->getParam(), nullptr);
    EXPECT_EQ((*call.getParameterListBegin())->getInitValue()->getValue(), "A");
}

} // namespace
} // namespace tavix::test
