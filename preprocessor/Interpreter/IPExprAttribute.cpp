// Attribute references L' I' S' K' D' N' O' T' of the expression evaluator.

#include <string>

#include "preprocessor/AST/ASTError.h"
#include "preprocessor/AST/AttrExpression.h"
#include "preprocessor/AST/DCDSInstruction.h"
#include "preprocessor/AST/DataDecl.h"
#include "preprocessor/AST/IdentExpression.h"
#include "preprocessor/AST/LitExpression.h"
#include "preprocessor/AST/MacroParamValue.h"
#include "preprocessor/Analyzer/Analyzer.h"
#include "preprocessor/BlockHandler/Macro.h"
#include "preprocessor/Interpreter/IPData.h"
#include "preprocessor/Interpreter/IPExpr.h"
#include "preprocessor/Interpreter/IPExprNumber.h"
#include "preprocessor/Interpreter/IPPCB.h"

namespace tavix::preprocessor {

namespace {

// Fills only the character part of the value. The category is kept by the evaluator, so the
// calling method has to set Type to DATA_CAT_C itself.
Data charValue(const std::string& text) {
    Data result;
    result.CData = text;
    return result;
}

// The nominal value without its delimiters (quotes or parentheses); C'' has none.
std::string nominalText(const DCDSInstruction* dcds) {
    std::string nominal = dcds->getNominalValue();
    // Drops the first and last character without looking at what they are, so (A,B) gives A,B and
    // two bare quotes give an empty string. The size test also keeps size() - 2 from wrapping
    // around on shorter text, which is returned whole.
    if (nominal.size() >= 2)
        return nominal.substr(1, nominal.size() - 2);
    return nominal;
}

// The first of several comma-separated nominal values.
std::string firstValue(const std::string& text) { return text.substr(0, text.find(',')); }

size_t countIf(const std::string& text, bool (*pred)(char)) {
    size_t n = 0;
    for (char c : text)
        if (pred(c))
            ++n;
    return n;
}

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDecimalDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
bool isBinaryDigit(char c) { return c == '0' || c == '1'; }

// Characters of a C-type nominal value: a quote pair is one character.
size_t charCount(const std::string& text) {
    size_t n = 0;
    // The inner step skips the second quote of a pair while n still grows by one, so IT''S counts
    // as 4. A lone quote counts as one character.
    for (size_t i = 0; i < text.size(); ++i, ++n)
        if (text[i] == '\'' && i + 1 < text.size() && text[i + 1] == '\'')
            ++i;
    return n;
}

// Implicit length of a constant of this type written with this nominal text.
int32_t implicitLength(DCOperandType type, const std::string& nominal, bool& known) {
    known = true;
    // A count of 0 becomes 1, the smallest length given to a constant, and the upper cap keeps the
    // cast to int32_t in range.
    auto atLeastOne = [](size_t n) { return n == 0 ? 1 : static_cast<int32_t>(n > 0x7FFFFFFF ? 0x7FFFFFFF : n); };
    switch (type) {
    case DC_TYPE_C:
    case DC_TYPE_CA:
    case DC_TYPE_CE: return atLeastOne(charCount(nominal));
    // Two bytes per character: three characters give 6. An empty text gives 2, because the minimum
    // of 1 is applied before doubling.
    case DC_TYPE_CU: return 2 * atLeastOne(charCount(nominal));
    case DC_TYPE_G: return nominal.empty() ? 2 : atLeastOne(nominal.size());
    // Two hex digits fill a byte and an odd one takes a byte of its own: three digits give (3 + 1)
    // / 2 = 2. Only the first of several values is measured.
    case DC_TYPE_X: return atLeastOne((countIf(firstValue(nominal), isHexDigit) + 1) / 2);
    // Eight binary digits per byte, rounded up: nine digits give (9 + 7) / 8 = 2.
    case DC_TYPE_B: return atLeastOne((countIf(firstValue(nominal), isBinaryDigit) + 7) / 8);
    case DC_TYPE_P: {
        // Packed decimal stores two digits per byte and the sign in a half byte, hence digits / 2
        // + 1: three digits give 2, four give 3. A written sign or decimal point is not a digit
        // and adds nothing.
        size_t digits = countIf(firstValue(nominal), isDecimalDigit);
        return digits == 0 ? 1 : atLeastOne(digits / 2 + 1);
    }
    case DC_TYPE_Z: return atLeastOne(countIf(firstValue(nominal), isDecimalDigit));
    case DC_TYPE_H:
    case DC_TYPE_Y:
    case DC_TYPE_S: return 2;
    case DC_TYPE_SY:
    case DC_TYPE_QY: return 3;
    case DC_TYPE_F:
    case DC_TYPE_E:
    case DC_TYPE_EH:
    case DC_TYPE_EB:
    case DC_TYPE_ED:
    case DC_TYPE_A:
    case DC_TYPE_V:
    case DC_TYPE_J:
    case DC_TYPE_Q:
    case DC_TYPE_R: return 4;
    case DC_TYPE_D:
    case DC_TYPE_DH:
    case DC_TYPE_DB:
    case DC_TYPE_DD:
    case DC_TYPE_FD:
    case DC_TYPE_AD:
    case DC_TYPE_VD:
    case DC_TYPE_JD:
    case DC_TYPE_QD:
    case DC_TYPE_RD: return 8;
    case DC_TYPE_L:
    case DC_TYPE_LH:
    case DC_TYPE_LB:
    case DC_TYPE_LD:
    case DC_TYPE_LQ: return 16;
    // The 1 is only a placeholder; known tells the caller that the type has no implicit length
    // here.
    default: known = false; return 1;
    }
}

// L' of a DC/DS operand: the length modifier, else the implicit length.
int32_t lengthOf(const DCDSInstruction* dcds, bool& known) {
    // A negative length means that no modifier was written. A written one wins over the operand
    // type, so known is true even for a type implicitLength cannot measure.
    int32_t modifier = dcds->getLength();
    if (modifier >= 0) {
        known = true;
        // Bit lengths are rounded up to whole bytes: 12 bits give (12 + 7) / 8 = 2. The sum is
        // made in 64 bits because adding 7 to a length near INT32_MAX would overflow.
        if (dcds->getIsBitLength())
            return static_cast<int32_t>((static_cast<int64_t>(modifier) + 7) / 8);
        return modifier;
    }
    return implicitLength(dcds->getOperandType(), nominalText(dcds), known);
}

// S' of a DC/DS operand: the scale modifier; for P and Z without one, the
// digits after the decimal point of the first value; else 0.
int32_t scaleOf(const DCDSInstruction* dcds) {
    if (dcds->getScale() >= 0)
        return dcds->getScale();
    DCOperandType type = dcds->getOperandType();
    if (type != DC_TYPE_P && type != DC_TYPE_Z)
        return 0;
    // Cutting at the comma first keeps later values out of the count: 1.25,3.567 is reduced to
    // 1.25, which has scale 2.
    std::string value = firstValue(nominalText(dcds));
    size_t point = value.find('.');
    if (point == std::string::npos)
        return 0;
    return static_cast<int32_t>(countIf(value.substr(point + 1), isDecimalDigit));
}

// Covers the E, D and L types with all their variants, which share one digit formula in
// evaluateInteger. A new floating-point type has to be added here as well as in implicitLength and
// typeLetters.
bool isFloat(DCOperandType type) {
    switch (type) {
    case DC_TYPE_E:
    case DC_TYPE_D:
    case DC_TYPE_L:
    case DC_TYPE_EH:
    case DC_TYPE_EB:
    case DC_TYPE_ED:
    case DC_TYPE_DH:
    case DC_TYPE_DB:
    case DC_TYPE_DD:
    case DC_TYPE_LH:
    case DC_TYPE_LB:
    case DC_TYPE_LD:
    case DC_TYPE_LQ: return true;
    default: return false;
    }
}

// Type letter by operand type: with a length modifier or a nominal value, and without.
bool typeLetters(DCOperandType type, char& withValue, char& without) {
    // Returns true so that a case can fill both letters and signal success in one statement. The
    // default case leaves both outputs as the caller set them.
    auto set = [&](char a, char b) { withValue = a; without = b; return true; };
    switch (type) {
    case DC_TYPE_C:
    case DC_TYPE_CA:
    case DC_TYPE_CE:
    case DC_TYPE_CU: return set('C', 'C');
    case DC_TYPE_G: return set('@', '@');
    case DC_TYPE_X: return set('X', 'X');
    case DC_TYPE_B: return set('B', 'B');
    case DC_TYPE_F:
    case DC_TYPE_FD: return set('F', 'G');
    case DC_TYPE_H: return set('H', 'G');
    case DC_TYPE_E:
    case DC_TYPE_EH:
    case DC_TYPE_EB:
    case DC_TYPE_ED: return set('E', 'K');
    case DC_TYPE_D:
    case DC_TYPE_DH:
    case DC_TYPE_DB:
    case DC_TYPE_DD: return set('D', 'K');
    case DC_TYPE_L:
    case DC_TYPE_LH:
    case DC_TYPE_LB:
    case DC_TYPE_LD:
    case DC_TYPE_LQ: return set('L', 'K');
    case DC_TYPE_P: return set('P', 'P');
    case DC_TYPE_Z: return set('Z', 'Z');
    case DC_TYPE_A:
    case DC_TYPE_AD:
    case DC_TYPE_J:
    case DC_TYPE_JD: return set('A', 'A');
    case DC_TYPE_Y: return set('Y', 'R');
    case DC_TYPE_S:
    case DC_TYPE_SY: return set('S', 'R');
    case DC_TYPE_V:
    case DC_TYPE_VD: return set('V', 'R');
    case DC_TYPE_Q:
    case DC_TYPE_QD:
    case DC_TYPE_QY: return set('Q', 'R');
    case DC_TYPE_R:
    case DC_TYPE_RD: return set('V', 'R');
    default: return false;
    }
}

// Callers compute in 64 bits and narrow only here, so an out-of-range result sticks at the nearest
// limit instead of wrapping.
int32_t clamp32(int64_t value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Binds a macro parameter that has no value in this frame yet, as a reference does.
void bindParameter(DataDecl* decl) {
    // The null test keeps a parameter that already has a value from being pushed a second time,
    // which would put a new stack level over that value.
    if (decl->getType() == DATA_DECL_S && decl->getDataValue() == nullptr) {
        decl->pushStack();
        IPData::allocateStorage(decl);
    }
}

} // namespace

// Works in three steps: get the name the operand stands for, bind that name to its DC/DS
// statement, then let the helper for the attribute compute the value. D' leaves before the
// binding. The helpers return only data, so Type is set here, next to each call. A null expression
// returns a default value and leaves Type as it was.
Data IPExpr::evaluate(AttrExpression* expr) {
    Data result;
    if (expr == nullptr)
        return result;
    AttrType attr = expr->getType();
    IdentExpression* reference = expr->getReference();
    LitExpression* literal = expr->getLiteral();

    // D' asks only whether a symbol exists, so it must be answered before the binding step, where
    // an unknown name would give the character O instead of 0.
    if (attr == ATTR_TYPE_DEF) {
        if (reference != nullptr) {
            result = evaluateDefined(reference);
        } else if (literal != nullptr) {
            // convertC relies on the category that evaluate left in Type, so both calls must use
            // the same evaluator. A local one keeps that intermediate category out of this object.
            IPExpr text;
            std::string name = text.convertC(text.evaluate(literal)).CData;
            result.AData = IPPCB::getPCB()->countOrdinarySymbol(name) > 0 ? 1 : 0;
        }
        Type = DATA_CAT_A;
        return result;
    }

    std::string text;
    IdentType refKind = reference != nullptr ? reference->getType() : EXPR_IDENT_NONE;
    if (reference != nullptr) {
        switch (refKind) {
        case EXPR_IDENT_ORD: text = reference->getData(); break;
        // A variable stands for the symbol its value names: if &X holds FLD, then L'&X is the
        // length of FLD.
        case EXPR_IDENT_VAR: {
            IPExpr value;
            text = value.convertC(value.evaluate(static_cast<IdentVarExpression*>(reference))).CData;
            break;
        }
        case EXPR_IDENT_SEQ: reportASTError("impossible"); break;
        default: break;
        }
    } else if (literal != nullptr) {
        IPExpr value;
        text = value.convertC(value.evaluate(literal)).CData;
    }
    if (text.empty()) {
        Type = DATA_CAT_C;
        return charValue("O");
    }

    IPPCB* pcb = IPPCB::getPCB();
    Node position;
    // A variable or a string has no ordinary-symbol node to carry a target, so a local node is
    // made from the text. An ordinary reference is bound in place. The local node and its position
    // have to live until the helpers below have run.
    IdentOrdExpression named(&position, text);
    IdentOrdExpression* symbol =
        refKind == EXPR_IDENT_ORD ? static_cast<IdentOrdExpression*>(reference) : &named;
    auto bind = [&]() {
        // Clears the target of an earlier evaluation of the same node; otherwise a stale one could
        // pass the getTarget test below.
        symbol->setTarget(nullptr);
        // The analyzer is built on the open code, so without it the symbol counts as unbound.
        if (pcb->getOpenCode() == nullptr)
            return false;
        Analyzer analyzer(pcb->getOpenCode(), pcb->getCurrentMacro());
        return analyzer.analyze(symbol) && symbol->getTarget() != nullptr;
    };
    bool bound = bind();
    // For these operands an unbound name ends in O. Other variables go on, because some attributes
    // need no symbol: T' of a variable holding 12 still reaches evaluateType and gives N, and K'
    // and N' look at the variable itself. L', I' and S' report the absent target through
    // definedTarget.
    bool direct = refKind == EXPR_IDENT_ORD || literal != nullptr ||
                  (attr == ATTR_TYPE_LEN && refKind == EXPR_IDENT_VAR && reference->getData() == "&SYSLIST");
    if (direct && !bound) {
        Type = DATA_CAT_C;
        return charValue("O");
    }

    // K' and N' work on the variable reference, not on the symbol its value names, so they need
    // the original node.
    auto* variable = refKind == EXPR_IDENT_VAR ? static_cast<IdentVarExpression*>(reference) : nullptr;
    switch (attr) {
    case ATTR_TYPE_LEN: result = evaluateLength(symbol); Type = DATA_CAT_A; break;
    case ATTR_TYPE_INT: result = evaluateInteger(symbol); Type = DATA_CAT_A; break;
    case ATTR_TYPE_SCL: result = evaluateScale(symbol); Type = DATA_CAT_A; break;
    case ATTR_TYPE_TYP: result = evaluateType(symbol); Type = DATA_CAT_C; break;
    // K' and N' of a symbol or a string naming a DC/DS statement: 0.
    case ATTR_TYPE_CNT:
        if (variable != nullptr) result = evaluateCount(variable);
        Type = DATA_CAT_A;
        break;
    case ATTR_TYPE_NUM:
        if (variable != nullptr) result = evaluateNumber(variable);
        Type = DATA_CAT_A;
        break;
    case ATTR_TYPE_OPC: reportASTError("Not Implemented"); break;
    default: break;
    }
    return result;
}

namespace {

// The DC/DS statement a symbol is bound to; reported when there is none.
DCDSInstruction* definedTarget(IdentOrdExpression* expr) {
    // Accepts a null expression too. Callers must still test the result, since null is returned
    // after the report.
    DCDSInstruction* dcds = expr != nullptr ? expr->getTarget() : nullptr;
    if (dcds == nullptr)
        reportASTError("target symbol is not defined");
    return dcds;
}

} // namespace

// The length comes from lengthOf, so a modifier takes precedence over the type. Only a type with
// neither a modifier nor an implicit length is reported.
Data IPExpr::evaluateLength(IdentOrdExpression* expr) {
    Data result;
    DCDSInstruction* dcds = definedTarget(expr);
    if (dcds == nullptr)
        return result;
    bool known = true;
    result.AData = lengthOf(dcds, known);
    if (!known)
        reportASTError("impossible");
    return result;
}

Data IPExpr::evaluateScale(IdentOrdExpression* expr) {
    Data result;
    DCDSInstruction* dcds = definedTarget(expr);
    if (dcds == nullptr)
        return result;
    result.AData = scaleOf(dcds);
    return result;
}

Data IPExpr::evaluateInteger(IdentOrdExpression* expr) {
    Data result;
    DCDSInstruction* dcds = definedTarget(expr);
    if (dcds == nullptr)
        return result;
    bool known = true;
    // Length and scale are widened first, since 8 * length can exceed 32 bits for a large length
    // modifier.
    int64_t length = lengthOf(dcds, known);
    int64_t scale = scaleOf(dcds);
    DCOperandType type = dcds->getOperandType();
    int64_t value = 0;
    // Counts the digit positions left of the point. Fixed-point types lose one bit to the sign: F
    // with length 4 and scale 0 gives 32 - 0 - 1 = 31. Floating point counts hex digits: length 4
    // gives 8 - 2 = 6, length 16 gives 32 - 4 = 28. Packed with length 3 and scale 2 gives 6 - 2 -
    // 1 = 3, zoned with length 5 and scale 2 gives 3. G stays at 0.
    if (type == DC_TYPE_F || type == DC_TYPE_FD || type == DC_TYPE_H)
        value = 8 * length - scale - 1;
    else if (isFloat(type))
        value = length <= 8 ? 2 * length - scale - 2 : 2 * length - scale - 4;
    else if (type == DC_TYPE_P)
        value = 2 * length - scale - 1;
    else if (type == DC_TYPE_Z)
        value = length - scale;
    else if (type != DC_TYPE_G)
        reportASTError("impossible");
    result.AData = clamp32(value);
    return result;
}

Data IPExpr::evaluateType(IdentOrdExpression* expr) {
    // Does not use definedTarget, because an unbound name is a normal case for T' and must not be
    // reported.
    DCDSInstruction* dcds = expr != nullptr ? expr->getTarget() : nullptr;
    if (dcds == nullptr) {
        std::string text = expr != nullptr ? expr->getData() : std::string();
        int32_t number = 0;
        // Testing against NUMBER_NONE rather than for NUMBER_OK lets a number too large for 32
        // bits count as numeric too.
        if (readDecimal32(text, number) != NUMBER_NONE)
            return charValue("N");
        return charValue(text.empty() ? "O" : "U");
    }
    char withValue = 'U';
    char without = 'U';
    if (!typeLetters(dcds->getOperandType(), withValue, without)) {
        reportASTError("impossible");
        return charValue("U");
    }
    // Only -1 means that there is no length modifier. The delimiters are stripped before the test,
    // so an empty pair of them counts as no nominal value.
    bool flag = dcds->getLength() != -1 || !nominalText(dcds).empty();
    return charValue(std::string(1, flag ? withValue : without));
}

// Counts the value in its character form, whatever category the variable has: a value of ABC gives
// 3.
Data IPExpr::evaluateCount(IdentVarExpression* expr) {
    Data result;
    IPExpr value;
    std::string text = value.convertC(value.evaluate(expr)).CData;
    result.AData = clamp32(static_cast<int64_t>(text.size()));
    return result;
}

// Parameters and other variables are counted differently. A parameter gives the number of items in
// its value, or in the sublist its subscripts select, while any other variable gives the position
// of its highest assigned element.
Data IPExpr::evaluateNumber(IdentVarExpression* expr) {
    Data result;
    DataDecl* decl = expr != nullptr ? expr->getTarget() : nullptr;
    if (decl == nullptr) {
        reportASTError("the variable is not declared");
        return result;
    }
    if (decl->getType() == DATA_DECL_S) {
        // Without subscripts, &SYSLIST stands for the whole list of positional operands, so the
        // count comes from the current macro and is 0 when there is none. With subscripts it is
        // handled like any other parameter.
        if (expr->getSubscriptSize() == 0 && decl->getName() == "&SYSLIST") {
            Macro* current = IPPCB::getPCB()->getCurrentMacro();
            result.AData = current != nullptr ? current->getCountPosArg() : 0;
            return result;
        }
        // An empty vector selects the parameter as a whole. Each subscript gets its own evaluator,
        // so its category does not leak into the next one.
        DataVec subscripts;
        if (expr->getSubscriptSize() > 0) {
            for (auto it = expr->getSubscriptBegin(); it != expr->getSubscriptEnd(); ++it) {
                IPExpr subscript;
                subscripts.push_back(subscript.convertA(subscript.evaluate(*it)));
            }
        }
        // Must come before getDataValue, which may be null for a parameter not yet used in this
        // frame. The null test stays necessary for when binding supplies no value.
        bindParameter(decl);
        MacroParamValue* value = decl->getDataValue();
        if (value == nullptr)
            return result;
        size_t items = value->getValueListSize(subscripts.cbegin(), subscripts.cend());
        if (items == 0) {
            // Not a sublist: one item, none when the operand is omitted.
            items = value->toString(subscripts.cbegin(), subscripts.cend()).empty() ? 0 : 1;
        }
        result.AData = clamp32(static_cast<int64_t>(items));
        return result;
    }
    if (!decl->isAllocated())
        return result;
    // Highest assigned element, also beyond the declared dimension when the array grew.
    int32_t highest = 0;
    // The scan stops at the first null element, not at the first unassigned one, so gaps are
    // passed over: with elements 1 and 4 assigned the result is 4. Indexes start at 0, hence index
    // + 1.
    for (int index = 0;; ++index) {
        Data* element = decl->loadData(index);
        if (element == nullptr)
            break;
        if (element->Number)
            highest = index + 1;
    }
    result.AData = highest;
    return result;
}

// Looks the name up in the count of ordinary symbols and does not touch the target of the
// reference. Several definitions still give 1.
Data IPExpr::evaluateDefined(IdentExpression* expr) {
    Data result;
    if (expr == nullptr)
        return result;
    std::string name = expr->getData();
    if (expr->getType() == EXPR_IDENT_VAR) {
        // The symbol named by the variable's value, as for the other attributes.
        IPExpr value;
        name = value.convertC(value.evaluate(static_cast<IdentVarExpression*>(expr))).CData;
    }
    result.AData = IPPCB::getPCB()->countOrdinarySymbol(name) > 0 ? 1 : 0;
    return result;
}

} // namespace tavix::preprocessor
