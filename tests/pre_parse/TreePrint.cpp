// Printing of parsed statements for the grammar tests.
#include "TreePrint.h"

#include "preprocessor/AST/AST.h"

using namespace tavix;
using namespace tavix::preprocessor;

namespace {

// Turns a parsed instruction or expression tree into one line of text by walking it recursively.
// printInst picks the instruction kind, casts to the matching class and prints its fields, handing
// operands to printExpr and macro parameters to params, param and printValue. printExpr calls
// itself for child nodes and writes the operator before its operands in brackets, so nesting stays
// visible: 1+2*3 comes out as (+ 1 (* 2 3)). A kind the switches do not know gives a marker
// starting with a question mark. Labels bring their own trailing space, so an unlabelled ANOP
// prints as "ANOP " with the space kept.
std::string label(IdentSeqExpression* seq)
{
    return seq ? seq->getData() + " " : std::string();
}

// Unlike printExpr, this needs a non-null pointer. The letter in front keeps literals with equal
// data apart: data 01 prints as B01 for type B but as plain 01 for numeric. Numeric and unquoted
// literals print alike, so a test cannot tell those two apart by text.
std::string litText(LitExpression* lit)
{
    switch (lit->getType()) {
    case LIT_TYPE_NUMERIC: return lit->getData();
    case LIT_TYPE_QUOTE_NONE: return lit->getData();
    case LIT_TYPE_QUOTE_B: return "B" + lit->getData();
    case LIT_TYPE_QUOTE_C: return "C" + lit->getData();
    case LIT_TYPE_QUOTE_X: return "X" + lit->getData();
    case LIT_TYPE_QUOTE_G: return "G" + lit->getData();
    default: return "?lit";
    }
}

// The unary signs get a u in front, so a sign and an addition or subtraction differ by name as
// well as by operand count.
const char* arithOp(ArithExprType t)
{
    switch (t) {
    case ARITH_UPLS: return "u+";
    case ARITH_UMIN: return "u-";
    case ARITH_PLS: return "+";
    case ARITH_MIN: return "-";
    case ARITH_MUL: return "*";
    case ARITH_DIV: return "/";
    default: return "?";
    }
}

// The enum value is used directly as the index, so the strings must stay in the order of the
// enum's values, and a new value needs a new entry here. There is no range check. The same holds
// for logicOp, attrName and the kinds tables in printInst.
const char* relOp(RelExprType t)
{
    static const char* names[] = {"?", "GT", "LT", "EQ", "GE", "LE", "NE"};
    return names[t];
}

const char* logicOp(LogicExprType t)
{
    static const char* names[] = {"?", "AND", "OR", "XOR", "NOT"};
    return names[t];
}

const char* attrName(AttrType t)
{
    static const char* names[] = {"?", "L'", "I'", "S'", "K'", "D'", "N'", "O'", "T'"};
    return names[t];
}

std::string exprList(ExprVec* list)
{
    std::string out;
    // The comma depends on whether text has already been collected, so the first item gets none:
    // two items 1 and 2 give 1,2. The list itself must not be null; callers test that first.
    for (Expression* e : *list)
        out += (out.empty() ? "" : ",") + printExpr(e);
    return out;
}

// Either half may be missing. A name and a value give name=value, a name alone has no equals sign,
// a value alone prints bare, and neither gives an empty string, which params shows as [].
std::string param(MacroParameter* p)
{
    std::string out;
    if (p->getParam())
        out = printExpr(p->getParam()) + (p->getInitValue() ? "=" : "");
    if (p->getInitValue())
        out += printValue(p->getInitValue());
    return out;
}

// A template because calls and prototypes pass the iterators of their own parameter lists. Each
// parameter gets its own brackets, so commas inside a value list cannot be mistaken for a
// parameter boundary.
template <typename It>
std::string params(It begin, It end)
{
    std::string out;
    for (It it = begin; it != end; ++it)
        out += (it == begin ? "" : " ") + std::string("[") + param(*it) + "]";
    return out;
}

} // namespace

std::string printValue(MacroParamValue* value)
{
    // A null list means a plain value. An omitted value prints as a dash so that its position
    // stays visible: a list of A, an empty value and B gives (A,-,B). A list without items gives
    // ().
    if (value->getValueList() == nullptr)
        return value->getValue().empty() ? "-" : value->getValue();
    std::string out = "(";
    bool first = true;
    for (MacroParamValue* item : *value->getValueList()) {
        out += (first ? "" : ",") + printValue(item);
        first = false;
    }
    return out + ")";
}

std::string printExpr(Expression* expr)
{
    // Optional children are often passed on without a test, so a missing one shows up as the word
    // null in the text instead of crashing the print.
    if (expr == nullptr)
        return "null";
    // Here getType gives the expression class. After the cast, getType on the derived pointer
    // gives the operator or subtype, so the cast must match the case before it is called.
    switch (expr->getType()) {
    case EXPR_LITERAL: return litText(static_cast<LitExpression*>(expr));
    case EXPR_ARITH: {
        auto* a = static_cast<ArithExpression*>(expr);
        // A missing second operand marks a unary operation. It is left out instead of printed as
        // null, giving (u- 5).
        if (a->getOperand2() == nullptr)
            return std::string("(") + arithOp(a->getType()) + " " + printExpr(a->getOperand1()) + ")";
        return std::string("(") + arithOp(a->getType()) + " " + printExpr(a->getOperand1()) + " " +
               printExpr(a->getOperand2()) + ")";
    }
    case EXPR_RELATION: {
        auto* r = static_cast<RelationalExpression*>(expr);
        return std::string("(") + relOp(r->getType()) + " " + printExpr(r->getLeft()) + " " + printExpr(r->getRight()) +
               ")";
    }
    case EXPR_LOGIC: {
        auto* l = static_cast<LogicExpression*>(expr);
        if (l->getRight() == nullptr)
            return std::string("(") + logicOp(l->getType()) + " " + printExpr(l->getLeft()) + ")";
        return std::string("(") + logicOp(l->getType()) + " " + printExpr(l->getLeft()) + " " +
               printExpr(l->getRight()) + ")";
    }
    case EXPR_CONCAT: {
        auto* c = static_cast<ConcatExpression*>(expr);
        return "(. " + printExpr(c->getOperand1()) + " " + printExpr(c->getOperand2()) + ")";
    }
    case EXPR_CHAR: {
        auto* c = static_cast<CharExpression*>(expr);
        std::string out = "CHAR(";
        // The duplication factor goes in brackets before the body and the subscript after it, in
        // source order. A factor of 2 with start 1 and length 3 gives CHAR((2)body(1,3)).
        if (c->getDuplicate())
            out += "(" + printExpr(c->getDuplicate()) + ")";
        out += litText(c->getBody());
        // A star takes the place of the length, as in (2,*). A length or star without a start is a
        // combination the tree should not hold, so it prints !bad to make a comparison fail
        // visibly.
        if (c->getSubscriptStart())
            out += "(" + printExpr(c->getSubscriptStart()) + "," +
                   (c->getIsAstar() ? std::string("*") : printExpr(c->getSubscriptLen())) + ")";
        else if (c->getIsAstar() || c->getSubscriptLen())
            out += "!bad";
        return out + ")";
    }
    case EXPR_ATTR: {
        auto* a = static_cast<AttrExpression*>(expr);
        // The lit: mark separates an attribute of a literal from one of a symbol. When no
        // reference is set, the literal must be, since litText does not accept null.
        return std::string(attrName(a->getType())) +
               (a->getReference() ? printExpr(a->getReference()) : "lit:" + litText(a->getLiteral()));
    }
    case EXPR_IDENT: {
        auto* i = static_cast<IdentExpression*>(expr);
        switch (i->getType()) {
        case EXPR_IDENT_ORD: return "ord:" + i->getData();
        case EXPR_IDENT_SEQ: return "seq:" + i->getData();
        case EXPR_IDENT_VAR: {
            auto* v = static_cast<IdentVarExpression*>(expr);
            // A null list means no subscript at all, whereas an empty list would still print its
            // brackets.
            if (v->getSubscript() == nullptr)
                return v->getData();
            return v->getData() + "(" + exprList(v->getSubscript()) + ")";
        }
        default: return "?ident";
        }
    }
    case EXPR_FUNCTION: {
        auto* f = static_cast<FuncExpression*>(expr);
        return "FUNC " + f->getType() + "(" + litText(f->getParameter()) + ")";
    }
    default: return "?expr";
    }
}

std::string printInst(Instruction* inst)
{
    if (inst == nullptr)
        return "none";
    switch (inst->getType()) {
    case INST_TYPE_CONTAINS_VAR: return "VAR " + printExpr(static_cast<ContainsVarInstruction*>(inst)->getIdent());
    case INST_TYPE_MCALL: {
        auto* m = static_cast<MCallInstruction*>(inst);
        std::string out = "MCALL ";
        // The name field is optional and brings its own space. The parameters follow the same
        // pattern below, so a bare call ends right after the macro name.
        if (m->getNameField())
            out += printExpr(m->getNameField()) + " ";
        out += m->getMacroName();
        if (m->getParameterListSize() > 0)
            out += " " + params(m->getParameterListBegin(), m->getParameterListEnd());
        return out;
    }
    case INST_TYPE_MACRO: {
        auto* m = static_cast<MacroInstruction*>(inst);
        switch (m->getType()) {
        case MACRO_TYPE_HEAD: return "MACRO";
        case MACRO_TYPE_END: return "MEND " + label(static_cast<MacroEndInstruction*>(inst)->getLabel());
        case MACRO_TYPE_PROTO: {
            auto* p = static_cast<MacroProtoInstruction*>(inst);
            std::string out = "PROTO ";
            if (p->getNameField())
                out += printExpr(p->getNameField()) + " ";
            out += p->getMacroName();
            if (p->getParameterListSize() > 0)
                out += " " + params(p->getParameterListBegin(), p->getParameterListEnd());
            return out;
        }
        default: return "?macro";
        }
    }
    case INST_TYPE_DC: {
        auto* d = static_cast<DCDSInstruction*>(inst);
        static const char* kinds[] = {"NONE", "DC", "DS"};
        // Fields are always printed, even when empty or zero, so a test sees every value the
        // parser stored. Only the bit mark is conditional, as it tells whether the length counts
        // bits.
        return std::string("DCDS ") + kinds[d->getType()] + " name=" + d->getName() +
               " type=" + std::to_string(d->getOperandType()) + " dup=" + std::to_string(d->getDuplication()) +
               " len=" + std::to_string(d->getLength()) + (d->getIsBitLength() ? " bit" : "") +
               " scale=" + std::to_string(d->getScale()) + " exp=" + std::to_string(d->getExponent()) +
               " nominal=" + d->getNominalValue();
    }
    case INST_TYPE_DECL: {
        auto* d = static_cast<DeclInstruction*>(inst);
        static const char* kinds[] = {"?", "GBLA", "GBLB", "GBLC", "LCLA", "LCLB", "LCLC"};
        std::string out = std::string(kinds[d->getType()]) + " " + label(d->getLabel());
        for (auto it = d->getItemListBegin(); it != d->getItemListEnd(); ++it) {
            out += "[" + (*it)->getName();
            // The dimension appears only for arrays: an item X with dimension 10 prints [X(10)], a
            // scalar [X].
            if ((*it)->getDimension())
                out += "(" + printExpr((*it)->getDimension()) + ")";
            out += "]";
        }
        return out;
    }
    case INST_TYPE_PROC: {
        auto* p = static_cast<ProcInstruction*>(inst);
        switch (p->getType()) {
        case PROC_TYPE_SET: {
            auto* s = static_cast<SetInstruction*>(inst);
            static const char* kinds[] = {"?", "SETA", "SETB", "SETC"};
            std::string out = std::string(kinds[s->getType()]) + " " + printExpr(s->getTarget()) + " = ";
            // Square brackets mark a source held as a list, so a list of one value, [1], stays
            // distinct from a single source, 1.
            if (s->getSourceVec())
                return out + "[" + exprList(s->getSourceVec()) + "]";
            return out + printExpr(s->getSource());
        }
        case PROC_TYPE_AIF: {
            auto* a = static_cast<AifInstruction*>(inst);
            std::string out = "AIF " + label(a->getLabel());
            // Pairs are printed in stored order, each condition with its own target, so a test
            // also catches swapped branches.
            for (auto it = a->getOperandVecBegin(); it != a->getOperandVecEnd(); ++it)
                out += "[" + printExpr((*it)->getCondition()) + " -> " + printExpr((*it)->getTarget()) + "]";
            return out;
        }
        case PROC_TYPE_AGO: {
            auto* a = static_cast<AgoInstruction*>(inst);
            std::string out = "AGO " + label(a->getLabel());
            // Only a computed branch has an index expression; a plain one prints just its target.
            if (a->getEval())
                out += "index=" + printExpr(a->getEval()) + " ";
            for (auto it = a->getTargetListBegin(); it != a->getTargetListEnd(); ++it)
                out += "[" + printExpr(*it) + "]";
            return out;
        }
        case PROC_TYPE_ACTR: {
            auto* a = static_cast<ActrInstruction*>(inst);
            return "ACTR " + label(a->getLabel()) + printExpr(a->getEval());
        }
        case PROC_TYPE_ANOP: return "ANOP " + label(static_cast<AnopInstruction*>(inst)->getLabel());
        case PROC_TYPE_MEXIT: return "MEXIT " + label(static_cast<MacroExitInstruction*>(inst)->getLabel());
        case PROC_TYPE_MNOTE: {
            auto* m = static_cast<MnoteInstruction*>(inst);
            std::string out = "MNOTE " + label(m->getLabel());
            // The star is tested first because it replaces the severity expression. With neither,
            // no sev= part is printed.
            if (m->getIsAstar())
                out += "sev=* ";
            else if (m->getSeverity())
                out += "sev=" + printExpr(m->getSeverity()) + " ";
            return out + printExpr(m->getMessage());
        }
        case PROC_TYPE_COPY: {
            auto* c = static_cast<CopyInstruction*>(inst);
            // This label is plain text, not an IdentSeqExpression, so label() cannot take it and
            // the space is added here.
            std::string out = "COPY " + (inst->getLabel().empty() ? std::string() : inst->getLabel() + " ");
            // A member given through a variable takes precedence over the fixed member name.
            return out + (c->getMemberVar() ? printExpr(c->getMemberVar()) : c->getMember());
        }
        case PROC_TYPE_OPSYN: {
            auto* o = static_cast<OpsynInstruction*>(inst);
            // The second operand may be absent, and then no null is printed for it.
            return "OPSYN " + printExpr(o->getSubject()) + (o->getObject() ? " " + printExpr(o->getObject()) : "");
        }
        default: return "?proc";
        }
    }
    default: return "?inst";
    }
}
