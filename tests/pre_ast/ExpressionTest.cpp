// Expressions: tags, construction and cloning.

#include <gtest/gtest.h>

#include "AstTestSupport.h"

using namespace tavix::preprocessor;

namespace tavix::test {
namespace {

// Builds small expression trees on the heap through short helpers, turns them into text with
// render, and compares text, type tags and node addresses before and after clone. Calls that
// should report something, or stay silent, run inside captureErrors, which hands back the records,
// codes and stderr text. The tests also cover what a clone drops: identifier targets, empty
// subscript vectors and function calls.
LitExpression* num(const std::string& digits) { return new LitExpression(pos(), LIT_TYPE_NUMERIC, digits); }
LitExpression* str(const std::string& text) { return new LitExpression(pos(), LIT_TYPE_QUOTE_NONE, text); }
IdentVarExpression* var(const std::string& name, ExprVec* subs = nullptr) {
    return new IdentVarExpression(pos(), name, subs);
}
IdentOrdExpression* ord(const std::string& name) { return new IdentOrdExpression(pos(), name); }
IdentSeqExpression* seq(const std::string& name) { return new IdentSeqExpression(pos(), name); }

// build is a function, so a tree is created when the loop reaches its row. The one rendered text
// serves both the original and its clone.
struct CloneCase {
    const char* name;
    std::function<Expression*()> build;
    std::string rendered;
};

// Every clonable kind: the clone renders like the original and shares no node with it.
TEST(AstExpressionTest, CloneCopiesEveryKind) {
    const CloneCase cases[] = {
        {"numeric", [] { return num("42"); }, "LIT1[42]"},
        {"hex term",
         [] {
             // The literal starts as LIT_TYPE_QUOTE_NONE, which renders as LIT2, and is retagged
             // before cloning. Expecting LIT5[C1] from the clone shows that it takes the current
             // tag, not the one given at construction.
             LitExpression* l = str("C1");
             l->setType(LIT_TYPE_QUOTE_X);
             return l;
         },
         "LIT5[C1]"},
        {"unary minus", [] { return new ArithExpression(pos(), ARITH_UMIN, var("&A"), nullptr); },
         "UMIN(VAR &A,-)"},
        {"binary", [] {
             return new ArithExpression(pos(), ARITH_MUL, new ArithExpression(pos(), ARITH_PLS, var("&A"), num("1")),
                                        num("3"));
         },
         "MUL(PLS(VAR &A,LIT1[1]),LIT1[3])"},
        {"not", [] { return new LogicExpression(pos(), LOGIC_NOT, var("&B"), nullptr); }, "NOT(VAR &B,-)"},
        {"xor", [] { return new LogicExpression(pos(), LOGIC_XOR, var("&B"), var("&C")); }, "XOR(VAR &B,VAR &C)"},
        {"relation", [] { return new RelationalExpression(pos(), REL_OP_GE, var("&A"), num("0")); },
         "GE(VAR &A,LIT1[0])"},
        {"plain string", [] { return new CharExpression(pos(), str("AB")); }, "CHAR(LIT2[AB],dup=-,start=-,len=-)"},
        {"duplicated substring with *",
         [] { return new CharExpression(pos(), str("AB"), num("3"), num("2"), nullptr, true); },
         "CHAR(LIT2[AB],dup=LIT1[3],start=LIT1[2],len=-,*)"},
        {"concat", [] {
             return new ConcatExpression(pos(), new CharExpression(pos(), str("AB"), nullptr, num("1"), num("1")),
                                         new CharExpression(pos(), str("CD")));
         },
         "CONCAT(CHAR(LIT2[AB],dup=-,start=LIT1[1],len=LIT1[1]),CHAR(LIT2[CD],dup=-,start=-,len=-))"},
        {"count of a string", [] { return new AttrExpression(pos(), ATTR_TYPE_CNT, nullptr, str("XYZ")); },
         "ATTR4(-,LIT2[XYZ])"},
        {"type of a symbol", [] { return new AttrExpression(pos(), ATTR_TYPE_TYP, ord("FIELD"), nullptr); },
         "ATTR8(ORD FIELD,-)"},
        {"sequence symbol", [] { return seq(".LOOP"); }, "SEQ .LOOP"},
        {"subscripted variable", [] { return var("&X", new ExprVec{num("1"), var("&I")}); },
         "VAR &X(LIT1[1],VAR &I)"},
    };
    for (const CloneCase& c : cases) {
        SCOPED_TRACE(c.name);
        Expression* original = c.build();
        ASSERT_EQ(render(original), c.rendered);
        ErrorCapture errors = captureErrors([&] {
            Expression* copy = original->clone();
            // A fatal assertion returns from the lambda alone: a null copy skips the checks below
            // it, which would dereference it, but the loop goes on to the next row.
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(render(copy), c.rendered);
            EXPECT_EQ(copy->getType(), original->getType());
            EXPECT_EQ(copy->getLocString(), original->getLocString());
            EXPECT_EQ(copy->getFileName(), original->getFileName());
            // A shared child would render exactly like a copied one, so the addresses are compared
            // as well; one address found in both sets fails the row.
            std::set<const void*> a = nodesOf(original), b = nodesOf(copy);
            for (const void* p : b) EXPECT_EQ(a.count(p), 0u) << "shared node";
        });
        EXPECT_TRUE(errors.records.empty());
    }
}

// Cloning keeps the name and copies the subscripts but leaves the target null for variable,
// ordinary and sequence identifiers alike, so a clone has to be bound again before its target is
// used.
TEST(AstExpressionTest, CloneOfBoundReferencesIsUnbound) {
    auto* subs = new ExprVec{num("1"), var("&I")};
    IdentVarExpression* x = var("&X", subs);
    DataDecl decl(DATA_DECL_A, "&X", nullptr, nullptr);
    x->setTarget(&decl);
    IdentVarExpression* copy = x->clone();
    EXPECT_EQ(copy->getTarget(), nullptr);
    EXPECT_EQ(copy->getData(), "&X");
    ASSERT_EQ(copy->getSubscriptSize(), 2u);
    // Both the vector and its first element must be new objects; a copied vector holding the old
    // pointers would pass the first check and fail the second.
    EXPECT_NE(copy->getSubscript(), subs);
    EXPECT_NE((*copy->getSubscript())[0], (*subs)[0]);
    EXPECT_EQ(render(copy), "VAR &X(LIT1[1],VAR &I)");

    IdentOrdExpression* o = ord("F");
    DCDSInstruction dc(pos(), DCDS_TYPE_DC, "F", DC_TYPE_F, -1, -1, -1, -1, false, "'1'");
    o->setTarget(&dc);
    EXPECT_EQ(static_cast<Expression*>(o)->clone() != nullptr, true);
    EXPECT_EQ(render(static_cast<Expression*>(o)->clone()), "ORD F");
    EXPECT_EQ(o->clone()->getTarget(), nullptr);

    IdentSeqExpression* s = seq(".L");
    s->setTarget(reinterpret_cast<Block*>(&dc));  // any non-null target
    EXPECT_EQ(s->clone()->getTarget(), nullptr);
    EXPECT_EQ(static_cast<IdentExpression*>(s)->clone()->getType(), EXPR_IDENT_SEQ);
}

// An empty vector and no vector are different inputs: the original holds an empty ExprVec, while
// its clone holds null and still reports size 0. Code that reads getSubscript from a clone has to
// allow for null.
TEST(AstExpressionTest, EmptySubscriptSequenceIsNotCopied) {
    IdentVarExpression* x = var("&X", new ExprVec());
    IdentVarExpression* copy = x->clone();
    EXPECT_EQ(copy->getSubscript(), nullptr);
    EXPECT_EQ(copy->getSubscriptSize(), 0u);
}

// Cloning a FuncExpression gives null plus one "impossible" record with code -1. An enclosing
// expression is still cloned and keeps a null in that place, which render prints as a dash:
// comparing UPPER with AB clones to EQ(-,LIT2[AB]).
TEST(AstExpressionTest, FunctionCallsCannotBeCloned) {
    auto* upper = new FuncExpression(pos(), "UPPER", str("ab"));
    EXPECT_EQ(upper->getType(), "UPPER");
    EXPECT_EQ(static_cast<Expression*>(upper)->getType(), EXPR_FUNCTION);

    struct Case {
        const char* name;
        Expression* expr;
        std::string clonedAs;
    } cases[] = {
        {"alone", upper, "-"},
        {"in a concatenation", new ConcatExpression(pos(), new CharExpression(pos(), str("A")), upper),
         "CONCAT(CHAR(LIT2[A],dup=-,start=-,len=-),-)"},
        {"in a comparison", new RelationalExpression(pos(), REL_OP_EQ, upper, str("AB")), "EQ(-,LIT2[AB])"},
        {"as a subscript", var("&X", new ExprVec{upper, num("2")}), "VAR &X(-,LIT1[2])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string rendered;
        ErrorCapture errors = captureErrors([&] { rendered = render(c.expr->clone()); });
        EXPECT_EQ(rendered, c.clonedAs);
        EXPECT_EQ(errors.stderrText, "impossible\n");
        ASSERT_EQ(errors.records.size(), 1u);
        EXPECT_EQ(errors.records[0], "impossible");
        EXPECT_EQ(errors.codes[0], -1);
    }
}

// The local subclass exists to carry EXPR_IDENT_NONE, and clone answers that tag with null and one
// record.
TEST(AstExpressionTest, UntaggedIdentifierCannotBeCloned) {
    struct Untagged : IdentExpression {
        Untagged() : IdentExpression(pos(), EXPR_IDENT_NONE, "X") {}
    };
    Untagged u;
    // Starting from a non-null value makes the null check below prove that clone really returned
    // null.
    Expression* copy = &u;
    ErrorCapture errors = captureErrors([&] { copy = static_cast<Expression*>(&u)->clone(); });
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(errors.records, std::vector<std::string>{"impossible"});
}

TEST(AstExpressionTest, SubscriptsOfUnsubscriptedVariable) {
    IdentVarExpression* x = var("&X");
    EXPECT_EQ(x->getSubscriptSize(), 0u);
    int visited = 0;
    ErrorCapture errors = captureErrors([&] {
        // With no vector, begin and end each add a Null Reference record and still compare equal,
        // so the body does not run. The end call is made once because the first comparison stops
        // the loop, which gives two records in total.
        for (ExprVecIt it = x->getSubscriptBegin(); it != x->getSubscriptEnd(); ++it) ++visited;
    });
    EXPECT_EQ(visited, 0);
    EXPECT_EQ(errors.stderrText, "Null Reference\nNull Reference\n");
    EXPECT_EQ(errors.records, (std::vector<std::string>{"Null Reference", "Null Reference"}));

    IdentVarExpression* y = var("&Y", new ExprVec{num("7")});
    errors = captureErrors([&] {
        for (ExprVecIt it = y->getSubscriptBegin(); it != y->getSubscriptEnd(); ++it) ++visited;
    });
    EXPECT_EQ(visited, 1);
    EXPECT_TRUE(errors.records.empty());

    // Replacing the subscripts.
    y->setSubscript(nullptr);
    EXPECT_EQ(y->getSubscriptSize(), 0u);
}

// getType is hidden, not overridden: the static type of the pointer or reference picks the tag. An
// ArithExpression gives ARITH_DIV, and the same object seen as an Expression gives EXPR_ARITH.
TEST(AstExpressionTest, SubclassTagsHideTheBaseTag) {
    LitExpression* lit = str("AB");
    lit->setType(LIT_TYPE_QUOTE_C);
    EXPECT_EQ(lit->getType(), LIT_TYPE_QUOTE_C);
    EXPECT_EQ(static_cast<Expression*>(lit)->getType(), EXPR_LITERAL);
    IdentVarExpression* v = var("&V");
    EXPECT_EQ(v->getType(), EXPR_IDENT_VAR);
    EXPECT_EQ(static_cast<Expression*>(v)->getType(), EXPR_IDENT);
    ArithExpression a(pos(), ARITH_DIV, num("1"), num("2"));
    EXPECT_EQ(a.getType(), ARITH_DIV);
    EXPECT_EQ(static_cast<Expression&>(a).getType(), EXPR_ARITH);
}

} // namespace
} // namespace tavix::test
