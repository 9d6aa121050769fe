/*
 * Turns expression trees into text, gathers the addresses of their nodes and reports the errors
 * raised while a test body runs, so that tests can compare plain strings and sets. Rendering and
 * collecting both switch on the kind of expression and recurse into its operands, and identifiers
 * need a second switch on their own kind. Capturing is independent of the trees: it combines the
 * standard error output with the records that the shared error pool gained during the call.
 */
#include "AstTestSupport.h"

#include <gtest/gtest.h>

#include "preprocessor/Resource/ErrorInformationPool.h"

using namespace tavix::preprocessor;

// Syntax trees are never freed (they live until the process ends), so the
// tests do not free them either.
extern "C" __attribute__((used)) const char* __asan_default_options() { return "detect_leaks=0"; }

namespace tavix::test {

// The line is passed twice, so a position starts and ends on the same line. Each call makes a new
// node, which is never freed.
Node* pos(uint32_t line, uint32_t begin, uint32_t end) { return new Node("TEST.asm", line, begin, line, end); }

namespace {

// A missing operand still takes its place in the output, so a unary minus reads UMIN(VAR &A,-) and
// cannot be mistaken for another shape.
std::string opt(Expression* expr) { return expr != nullptr ? render(expr) : "-"; }

// The enum value is the index, so the names must stand in the order of the enumerators, starting
// at 0. The two tables below follow the same rule.
const char* arithName(ArithExprType t) {
    static const char* names[] = {"NONE", "UPLS", "UMIN", "PLS", "MIN", "MUL", "DIV"};
    return names[t];
}
const char* relName(RelExprType t) {
    static const char* names[] = {"NONE", "GT", "LT", "EQ", "GE", "LE", "NE"};
    return names[t];
}
const char* logicName(LogicExprType t) {
    static const char* names[] = {"NONE", "AND", "OR", "XOR", "NOT"};
    return names[t];
}

} // namespace

std::string render(Expression* expr) {
    if (expr == nullptr) return "-";
    switch (expr->getType()) {
    case EXPR_LITERAL: {
        auto* lit = static_cast<LitExpression*>(expr);
        // The type is printed as its enum number, which keeps literals with equal text but
        // different types apart.
        return "LIT" + std::to_string(lit->getType()) + "[" + lit->getData() + "]";
    }
    case EXPR_ARITH: {
        auto* e = static_cast<ArithExpression*>(expr);
        return std::string(arithName(e->getType())) + "(" + opt(e->getOperand1()) + "," + opt(e->getOperand2()) + ")";
    }
    case EXPR_CHAR: {
        auto* e = static_cast<CharExpression*>(expr);
        // Duplicate, start and length carry labels because each can be missing on its own.
        return "CHAR(" + opt(e->getBody()) + ",dup=" + opt(e->getDuplicate()) + ",start=" +
               opt(e->getSubscriptStart()) + ",len=" + opt(e->getSubscriptLen()) +
               (e->getIsAstar() ? ",*" : "") + ")";
    }
    case EXPR_CONCAT: {
        auto* e = static_cast<ConcatExpression*>(expr);
        return "CONCAT(" + opt(e->getOperand1()) + "," + opt(e->getOperand2()) + ")";
    }
    case EXPR_RELATION: {
        auto* e = static_cast<RelationalExpression*>(expr);
        return std::string(relName(e->getType())) + "(" + opt(e->getLeft()) + "," + opt(e->getRight()) + ")";
    }
    case EXPR_LOGIC: {
        auto* e = static_cast<LogicExpression*>(expr);
        return std::string(logicName(e->getType())) + "(" + opt(e->getLeft()) + "," + opt(e->getRight()) + ")";
    }
    case EXPR_ATTR: {
        auto* e = static_cast<AttrExpression*>(expr);
        return "ATTR" + std::to_string(e->getType()) + "(" + opt(e->getReference()) + "," + opt(e->getLiteral()) + ")";
    }
    case EXPR_FUNCTION: {
        auto* e = static_cast<FuncExpression*>(expr);
        return "FUNC " + e->getType() + "(" + opt(e->getParameter()) + ")";
    }
    case EXPR_IDENT: {
        auto* e = static_cast<IdentExpression*>(expr);
        // The outer kind says only that this is an identifier; its own getType decides which class
        // the pointer may be cast to.
        switch (e->getType()) {
        case EXPR_IDENT_ORD: {
            auto* o = static_cast<IdentOrdExpression*>(e);
            // Shows that a target is set, not which one, so the text does not depend on addresses.
            return "ORD " + o->getData() + (o->getTarget() != nullptr ? "->bound" : "");
        }
        case EXPR_IDENT_SEQ: {
            auto* s = static_cast<IdentSeqExpression*>(e);
            return "SEQ " + s->getData() + (s->getTarget() != nullptr ? "->bound" : "");
        }
        case EXPR_IDENT_VAR: {
            auto* v = static_cast<IdentVarExpression*>(e);
            std::string text = "VAR " + v->getData();
            // No subscript list prints nothing, while a list without entries would print (), so
            // the two stay distinguishable.
            if (v->getSubscript() != nullptr) {
                text += "(";
                for (size_t i = 0; i < v->getSubscript()->size(); ++i)
                    text += (i ? "," : "") + opt((*v->getSubscript())[i]);
                text += ")";
            }
            return text + (v->getTarget() != nullptr ? "->bound" : "");
        }
        default: return "IDENT?";
        }
    }
    default: return "?";
    }
}

namespace {
// Adds the node itself before its operands. Null ends the recursion, so callers pass optional
// operands unchecked, and a node reached twice is stored once.
void collect(Expression* expr, std::set<const void*>& out) {
    if (expr == nullptr) return;
    out.insert(expr);
    switch (expr->getType()) {
    case EXPR_ARITH: {
        auto* e = static_cast<ArithExpression*>(expr);
        collect(e->getOperand1(), out);
        collect(e->getOperand2(), out);
        break;
    }
    case EXPR_CHAR: {
        auto* e = static_cast<CharExpression*>(expr);
        collect(e->getBody(), out);
        collect(e->getDuplicate(), out);
        collect(e->getSubscriptStart(), out);
        collect(e->getSubscriptLen(), out);
        break;
    }
    case EXPR_CONCAT: {
        auto* e = static_cast<ConcatExpression*>(expr);
        collect(e->getOperand1(), out);
        collect(e->getOperand2(), out);
        break;
    }
    case EXPR_RELATION: {
        auto* e = static_cast<RelationalExpression*>(expr);
        collect(e->getLeft(), out);
        collect(e->getRight(), out);
        break;
    }
    case EXPR_LOGIC: {
        auto* e = static_cast<LogicExpression*>(expr);
        collect(e->getLeft(), out);
        collect(e->getRight(), out);
        break;
    }
    case EXPR_ATTR: {
        auto* e = static_cast<AttrExpression*>(expr);
        collect(e->getReference(), out);
        collect(e->getLiteral(), out);
        break;
    }
    case EXPR_IDENT: {
        auto* e = static_cast<IdentExpression*>(expr);
        if (e->getType() == EXPR_IDENT_VAR) {
            auto* v = static_cast<IdentVarExpression*>(e);
            if (v->getSubscript() != nullptr) {
                // The subscript list is an object of its own, so its address is added too. Two
                // trees sharing only the list then still have a common entry; this is also why the
                // set holds untyped pointers.
                out.insert(v->getSubscript());
                for (Expression* s : *v->getSubscript()) collect(s, out);
            }
        }
        break;
    }
    default: break;
    }
}
} // namespace

std::set<const void*> nodesOf(Expression* expr) {
    std::set<const void*> out;
    collect(expr, out);
    return out;
}

ErrorCapture captureErrors(const std::function<void()>& body) {
    auto& list = ErrorInformationPool::GetInstance()->GetErrorInformationList();
    // The pool may already hold records of earlier tests. Only those from this index on belong to
    // the body.
    size_t before = list.size();
    // GoogleTest allows one capture of standard error at a time, so the body must not start its
    // own.
    testing::internal::CaptureStderr();
    body();
    ErrorCapture result;
    result.stderrText = testing::internal::GetCapturedStderr();
    for (size_t i = before; i < list.size(); ++i) {
        result.records.push_back(list[i].GetErrorString());
        result.codes.push_back(list[i].GetErrorCode());
        // Records are expected to carry no source position. A body whose errors name a file or
        // line fails here, though the loop goes on and the result is still returned.
        EXPECT_EQ(list[i].GetErrorFilename(), "");
        EXPECT_EQ(list[i].GetBeginLineNum(), 0u);
        EXPECT_EQ(list[i].GetEndColNum(), 0u);
    }
    return result;
}

} // namespace tavix::test
