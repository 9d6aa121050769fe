/*
 * Evaluates expression trees to a Data value that has an arithmetic, a boolean and a character
 * field. evaluate picks an overload by node type, and the overload records in Type which field it
 * filled; convertA, convertB and convertC read Type to choose their source. A conversion therefore
 * belongs to the object that did the evaluation, and operands get evaluators of their own so that
 * they cannot change their parent's Type. Variable symbols go through load, which may set up
 * storage in the DataDecl. After an error is reported, evaluation goes on with a substitute value.
 */
#include "preprocessor/Interpreter/IPExpr.h"

#include <string>
#include <string_view>

#include "preprocessor/AST/ASTError.h"
#include "preprocessor/AST/ArithExpression.h"
#include "preprocessor/AST/AttrExpression.h"
#include "preprocessor/AST/CharExpression.h"
#include "preprocessor/AST/ConcatExpression.h"
#include "preprocessor/AST/DataDecl.h"
#include "preprocessor/AST/ExpressionDepth.h"
#include "preprocessor/AST/FuncExpression.h"
#include "preprocessor/AST/IdentExpression.h"
#include "preprocessor/AST/LitExpression.h"
#include "preprocessor/AST/LogicExpression.h"
#include "preprocessor/AST/RelationalExpression.h"
#include "preprocessor/Interpreter/IPData.h"
#include "preprocessor/Interpreter/IPExprNumber.h"
#include "preprocessor/Interpreter/IPSubstitute.h"

namespace tavix::preprocessor {

namespace {

// Operands are evaluated and converted by an evaluator of their own.
int32_t arithmeticValueOf(Expression* expr) {
    // evaluate runs as the argument of convertA, so Type is already set when the body of convertA
    // reads it.
    IPExpr operand;
    return operand.convertA(operand.evaluate(expr)).AData;
}

bool booleanValueOf(Expression* expr) {
    IPExpr operand;
    return operand.convertB(operand.evaluate(expr)).BData;
}

std::string characterValueOf(Expression* expr) {
    IPExpr operand;
    return operand.convertC(operand.evaluate(expr)).CData;
}

// Macro parameters count as character. A kind without a category makes a later conversion report
// an error.
DataCategory categoryOf(DataDeclType kind) {
    switch (kind) {
    case DATA_DECL_A: return DATA_CAT_A;
    case DATA_DECL_B: return DATA_CAT_B;
    case DATA_DECL_C:
    case DATA_DECL_S: return DATA_CAT_C;
    default: return DATA_CAT_NONE;
    }
}

// Two's complement wrap of a 64-bit intermediate result.
int32_t wrap32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

// Drops the quotes, folds quote pairs, then substitutes variable symbols.
std::string quotedText(const std::string& token) {
    // Cuts the first and last character without looking at them; a token shorter than two
    // characters gives empty text.
    std::string body = token.size() >= 2 ? token.substr(1, token.size() - 2) : std::string();
    std::string folded;
    folded.reserve(body.size());
    // The second quote of a pair is skipped: 'IT''S' becomes IT'S. Folding comes before
    // substitution, so quote pairs brought in by a symbol's value are not folded here.
    for (size_t i = 0; i < body.size(); ++i) {
        folded += body[i];
        if (body[i] == '\'' && i + 1 < body.size() && body[i + 1] == '\'')
            ++i;
    }
    if (folded.find('&') == std::string::npos)
        return folded;
    return limitCharValue(IPSubstitute().interpret(folded));
}

// Character comparison: a shorter string is lower; equal lengths compare bytes unsigned.
int compareChar(const std::string& left, const std::string& right) {
    // Length decides before content: "9" is below "10", although the byte '9' is above '1'.
    if (left.size() != right.size())
        return left.size() < right.size() ? -1 : 1;
    for (size_t i = 0; i < left.size(); ++i) {
        auto l = static_cast<unsigned char>(left[i]);
        auto r = static_cast<unsigned char>(right[i]);
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

// Takes the sign of a three-way comparison, so text and numbers share one table. An unknown
// operator never holds.
bool relationHolds(RelExprType op, int cmp) {
    switch (op) {
    case REL_OP_GT: return cmp > 0;
    case REL_OP_LT: return cmp < 0;
    case REL_OP_EQ: return cmp == 0;
    case REL_OP_GE: return cmp >= 0;
    case REL_OP_LE: return cmp <= 0;
    case REL_OP_NE: return cmp != 0;
    default: return false;
    }
}

// Compares instead of subtracting, because -2147483648 minus 1 does not fit in 32 bits.
int compareInt(int32_t left, int32_t right) { return left < right ? -1 : (left > right ? 1 : 0); }

} // namespace

Data IPExpr::evaluate(Expression* expr) {
    // Type stays as it was, so a conversion after a null expression uses the category the object
    // had before.
    if (expr == nullptr)
        return Data();
    // Shared by all evaluators: nested operands are evaluated by new IPExpr objects, so a count
    // kept in each object would not see the depth.
    static ExpressionWalk evaluation;
    ExpressionDepth depth(evaluation);
    if (depth.tooDeep()) {
        if (depth.tellTooDeep())
            reportASTError("expression nested deeper than " + std::to_string(MAX_EXPRESSION_DEPTH) + " levels");
        // An arithmetic 0 converts to any category without another report.
        Type = DATA_CAT_A;
        return Data();
    }
    // The casts select the overload and are not checked at run time, so a node's getType must
    // agree with its real class.
    switch (expr->getType()) {
    case EXPR_CHAR: return evaluate(static_cast<CharExpression*>(expr));
    case EXPR_ARITH: return evaluate(static_cast<ArithExpression*>(expr));
    case EXPR_RELATION: return evaluate(static_cast<RelationalExpression*>(expr));
    case EXPR_LOGIC: return evaluate(static_cast<LogicExpression*>(expr));
    case EXPR_CONCAT: return evaluate(static_cast<ConcatExpression*>(expr));
    case EXPR_ATTR: return evaluate(static_cast<AttrExpression*>(expr));
    case EXPR_IDENT: return evaluate(static_cast<IdentExpression*>(expr));
    case EXPR_LITERAL: return evaluate(static_cast<LitExpression*>(expr));
    case EXPR_FUNCTION: return evaluate(static_cast<FuncExpression*>(expr));
    default: return Data();
    }
}

Data IPExpr::evaluate(LitExpression* expr) {
    Data result;
    if (expr == nullptr)
        return result;
    LitExprType kind = expr->getType();
    std::string text = expr->getData();
    // The range test depends on the order of the enumerators: a quoted kind placed outside it
    // would reach its reader below with the quotes still on.
    if (kind >= LIT_TYPE_QUOTE_NONE && kind <= LIT_TYPE_QUOTE_G)
        text = quotedText(text);
    // Self-defining terms: decimal, binary and hexadecimal readers.
    NumberRead (*reader)(const std::string&, int32_t&) = nullptr;
    switch (kind) {
    case LIT_TYPE_NUMERIC: reader = readDecimal32; break;
    case LIT_TYPE_QUOTE_B: reader = readBinary32; break;
    case LIT_TYPE_QUOTE_X: reader = readHex32; break;
    default: break;
    }
    if (reader != nullptr) {
        int32_t value = 0;
        // A failed read is reported, and whatever the reader left in value, 0 to begin with, is
        // still returned as an arithmetic result.
        if (reader(text, value) != NUMBER_OK)
            reportASTError("Conversion fail");
        result.AData = value;
        Type = DATA_CAT_A;
        return result;
    }
    switch (kind) {
    case LIT_TYPE_QUOTE_NONE:
        result.CData = text;
        Type = DATA_CAT_C;
        break;
    case LIT_TYPE_QUOTE_C:
    case LIT_TYPE_QUOTE_G:
        reportASTError("Not implemented");
        Type = DATA_CAT_A;
        break;
    default:
        break;
    }
    return result;
}

Data IPExpr::evaluate(ArithExpression* expr) {
    Data result;
    if (expr == nullptr)
        return result;
    // 64 bits hold the result of each operation on two 32-bit operands, including the negation of
    // -2147483648 and the largest product. Only the final result is wrapped.
    int64_t left = 0;
    int64_t right = 0;
    left = arithmeticValueOf(expr->getOperand1());
    // Unary operators have no second operand; right then stays 0.
    if (expr->getOperand2() != nullptr)
        right = arithmeticValueOf(expr->getOperand2());
    int64_t value = 0;
    switch (expr->getType()) {
    case ARITH_UPLS: value = left; break;
    case ARITH_UMIN: value = -left; break;
    case ARITH_PLS: value = left + right; break;
    case ARITH_MIN: value = left - right; break;
    case ARITH_MUL: value = left * right; break;
    // A zero divisor gives 0; -2147483648 / -1 wraps (computed in 64 bits).
    case ARITH_DIV: value = right == 0 ? 0 : left / right; break;
    default: break;
    }
    // For example, 2147483647 + 1 is 2147483648 in 64 bits and becomes -2147483648 here.
    result.AData = wrap32(value);
    Type = DATA_CAT_A;
    return result;
}

Data IPExpr::evaluate(CharExpression* expr) {
    Data result;
    if (expr == nullptr)
        return result;
    std::string body;
    body = characterValueOf(expr->getBody());
    int64_t start = 0;
    int64_t length = 0;
    int64_t duplicate = 0;
    // length stays 0 when the substring has an asterisk or no length, and 0 means "up to the end"
    // below.
    if (expr->getSubscriptStart() != nullptr) {
        start = arithmeticValueOf(expr->getSubscriptStart());
        if (!expr->getIsAstar() && expr->getSubscriptLen() != nullptr)
            length = arithmeticValueOf(expr->getSubscriptLen());
    }
    if (expr->getDuplicate() != nullptr)
        duplicate = arithmeticValueOf(expr->getDuplicate());
    const auto size = static_cast<int64_t>(body.size());
    // A start of 0 or below begins at the first character; past the end is empty.
    int64_t offset = start > 0 ? start - 1 : 0;
    if (offset > size)
        offset = size;
    // With the body ABCDE, start 2 and length 3 give offset 1 and "BCD"; start 4 and length 9 give
    // offset 3, where only 2 characters remain, and so "DE".
    if (length <= 0 || length > size - offset)
        length = size - offset;
    std::string part = body.substr(static_cast<size_t>(offset), static_cast<size_t>(length));
    // The test for an empty part also protects the division by its size.
    if (duplicate > 1 && !part.empty()) {
        // Stop at the length limit instead of building a huge string first.
        const uint64_t limit = MAX_CHAR_VALUE / part.size() + 1;
        // The limit is the smallest number of copies that exceeds MAX_CHAR_VALUE, so
        // limitCharValue still sees a text that is too long. With a maximum of 10 and a part of 3
        // characters it would be 10 / 3 + 1 = 4 copies, 12 characters.
        uint64_t times = static_cast<uint64_t>(duplicate) < limit ? static_cast<uint64_t>(duplicate) : limit;
        std::string repeated;
        repeated.reserve(part.size() * times);
        for (uint64_t i = 0; i < times; ++i)
            repeated += part;
        part = limitCharValue(std::move(repeated));
    }
    result.CData = std::move(part);
    Type = DATA_CAT_C;
    return result;
}

Data IPExpr::evaluate(ConcatExpression* expr) {
    Data result;
    if (expr == nullptr)
        return result;
    std::string left;
    std::string right;
    left = characterValueOf(expr->getOperand1());
    right = characterValueOf(expr->getOperand2());
    // When the left side alone is over the limit, the two are not joined at all.
    if (left.size() + right.size() > MAX_CHAR_VALUE)
        result.CData = limitCharValue(left.size() > MAX_CHAR_VALUE ? left : left + right);
    else
        result.CData = left + right;
    Type = DATA_CAT_C;
    return result;
}

Data IPExpr::evaluate(RelationalExpression* expr) {
    Data result;
    // Set before the first return, so that the early exits also count as a boolean false.
    Type = DATA_CAT_B;
    if (expr == nullptr)
        return result;
    // Both evaluators are kept as named objects because the categories of the two sides are
    // compared before anything is converted.
    IPExpr leftExpr;
    Data left = leftExpr.evaluate(expr->getLeft());
    IPExpr rightExpr;
    Data right = rightExpr.evaluate(expr->getRight());
    DataCategory lc = leftExpr.getType();
    DataCategory rc = rightExpr.getType();
    // Two sides without a category compare as false in silence; one such side, or boolean against
    // character, is reported as well.
    if (lc == DATA_CAT_NONE && rc == DATA_CAT_NONE)
        return result;
    if (lc == DATA_CAT_NONE || rc == DATA_CAT_NONE || (lc == DATA_CAT_B && rc == DATA_CAT_C) ||
        (lc == DATA_CAT_C && rc == DATA_CAT_B)) {
        reportASTError("impossible");
        return result;
    }
    int cmp = 0;
    // Only two character values compare as text. Otherwise both become numbers: a true boolean
    // against arithmetic 1 is 1 against 1, cmp is 0 and EQ holds.
    if (lc == DATA_CAT_C && rc == DATA_CAT_C) {
        cmp = compareChar(left.CData, right.CData);
    } else {
        int32_t l = leftExpr.convertA(left).AData;
        int32_t r = rightExpr.convertA(right).AData;
        cmp = compareInt(l, r);
    }
    result.BData = relationHolds(expr->getType(), cmp);
    return result;
}

Data IPExpr::evaluate(LogicExpression* expr) {
    Data result;
    Type = DATA_CAT_B;
    if (expr == nullptr)
        return result;
    bool left = false;
    bool right = false;
    // Both sides are evaluated even when the left one decides the result, so errors in the right
    // one are still reported.
    left = booleanValueOf(expr->getLeft());
    if (expr->getRight() != nullptr)
        right = booleanValueOf(expr->getRight());
    switch (expr->getType()) {
    case LOGIC_AND: result.BData = left && right; break;
    case LOGIC_OR: result.BData = left || right; break;
    case LOGIC_XOR: result.BData = left != right; break;
    case LOGIC_NOT: result.BData = !left; break;
    default: break;
    }
    return result;
}

Data IPExpr::evaluate(FuncExpression* expr) {
    Data result;
    if (expr == nullptr)
        return result;
    // The name is compared exactly, so a lower-case spelling is refused too.
    if (expr->getType() != "UPPER") {
        reportASTError("impossible: built-in function " + expr->getType() + " is not supported");
        // The empty value: its conversion reports nothing more.
        Type = DATA_CAT_C;
        return result;
    }
    IPExpr parameter;
    std::string text = parameter.convertC(parameter.evaluate(expr->getParameter())).CData;
    // Changes only a to z; other bytes, including those of multibyte characters, pass unchanged.
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    result.CData = std::move(text);
    Type = DATA_CAT_C;
    return result;
}

Data IPExpr::evaluate(IdentExpression* expr) {
    if (expr == nullptr)
        return Data();
    // Ordinary and sequence symbols stand for themselves: their value is their own name as text.
    switch (expr->getType()) {
    case EXPR_IDENT_ORD:
    case EXPR_IDENT_SEQ: {
        Data result;
        result.CData = expr->getData();
        Type = DATA_CAT_C;
        return result;
    }
    case EXPR_IDENT_VAR: return evaluate(static_cast<IdentVarExpression*>(expr));
    default: return Data();
    }
}

Data IPExpr::evaluate(IdentVarExpression* expr) {
    Data scratch;
    Data* element = load(expr, scratch);
    // load answers with either scratch or a stored element; both are returned by value, so the
    // caller cannot change the symbol through the result.
    if (element == &scratch)
        return scratch;
    return *element;
}

Data* IPExpr::loadVar(IdentVarExpression* expr) {
    Data scratch;
    Data* element = load(expr, scratch);
    // scratch ends with this call, so its content moves to a new object. A stored element is
    // passed on as it is, and writing to it changes the symbol.
    return element == &scratch ? new Data(std::move(scratch)) : element;
}

// Finds the value behind a variable reference and sets Type for it. The result points to a stored
// element, or to the caller's scratch when the value was made for this reference or no element
// exists, so it must not outlive scratch.
Data* IPExpr::load(IdentVarExpression* expr, Data& scratch) {
    if (expr == nullptr) {
        Type = DATA_CAT_C;
        return &scratch;
    }
    DataVec subscripts;
    if (expr->getSubscriptSize() > 0) {
        subscripts.reserve(expr->getSubscriptSize());
        for (auto it = expr->getSubscriptBegin(); it != expr->getSubscriptEnd(); ++it) {
            // A separate evaluator for each subscript keeps this object's Type out of it.
            IPExpr subscript;
            subscripts.push_back(subscript.convertA(subscript.evaluate(*it)));
        }
    }
    DataDecl* decl = expr->getTarget();
    if (decl == nullptr) {
        reportASTError("The variable [" + expr->getData() + "] is not declared");
        Type = DATA_CAT_C;
        return &scratch;
    }
    // Subscripts of &SYSMAC count nesting levels from 0 but its elements count from 1: &SYSMAC(0)
    // reads element 1 and &SYSMAC(2) element 3. The sum is made in 64 bits, so the largest
    // subscript wraps without overflow.
    if (decl->isAllocated() && std::string_view(decl->getName()) == "&SYSMAC")
        for (Data& subscript : subscripts)
            subscript.AData = wrap32(static_cast<int64_t>(subscript.AData) + 1);
    if (decl->getType() == DATA_DECL_S) {
        // The frame set up for this expansion already holds the argument: reading it
        // keeps the value of this level even after a nested call rebinds the argument.
        if (decl->getDataValue() == nullptr) {
            decl->pushStack();
            IPData::allocateStorage(decl);
        }
        Type = DATA_CAT_C;
        // A parameter's value is made for this reference.
        decl->loadParameterValue(subscripts, scratch);
        return &scratch;
    }
    // A SET symbol without storage gets a frame with default elements at its first use.
    if (!decl->isAllocated()) {
        decl->pushStack();
        IPData::allocateStorage(decl);
    }
    Data* element = decl->loadData(&subscripts);
    Type = categoryOf(decl->getType());
    // Without an element the untouched scratch is the value, still under the symbol's own
    // category.
    return element != nullptr ? element : &scratch;
}

// Reads the field that Type names, then sets Type to arithmetic. A further conversion must
// therefore be given the returned Data: after character "25" became 25, convertC on the first Data
// would read its unset arithmetic field.
Data IPExpr::convertA(const Data& data) {
    Data result;
    switch (Type) {
    case DATA_CAT_A: result.AData = data.AData; break;
    case DATA_CAT_B: result.AData = data.BData ? 1 : 0; break;
    case DATA_CAT_C: result.AData = charToArith(data.CData); break;
    default: reportASTError("impossible"); break;
    }
    Type = DATA_CAT_A;
    return result;
}

// Text becomes a number first, so "2" is true, while "0" and text that is no number are false.
Data IPExpr::convertB(const Data& data) {
    Data result;
    switch (Type) {
    case DATA_CAT_A: result.BData = data.AData != 0; break;
    case DATA_CAT_B: result.BData = data.BData; break;
    case DATA_CAT_C: result.BData = charToArith(data.CData) != 0; break;
    default: reportASTError("impossible"); break;
    }
    Type = DATA_CAT_B;
    return result;
}

// Taken by value so that a long text can be moved to the result; arithmetic 12 becomes "12".
Data IPExpr::convertC(Data data) {
    Data result;
    switch (Type) {
    case DATA_CAT_A: result.CData = std::to_string(data.AData); break;
    case DATA_CAT_B: result.CData = data.BData ? "1" : "0"; break;
    case DATA_CAT_C: result.CData = std::move(data.CData); break;
    default: reportASTError("impossible"); break;
    }
    Type = DATA_CAT_C;
    return result;
}

int32_t IPExpr::charToArith(const std::string& text) {
    int32_t value = 0;
    if (!text.empty() && (text[0] == 'B' || text[0] == 'X')) {
        // Drops the letter, the opening quote and the last character: X'1F' has 5 characters, so 2
        // are taken from position 2, giving "1F" and the value 31.
        std::string part = text.size() >= 3 ? text.substr(2, text.size() - 3) : std::string();
        NumberRead read = text[0] == 'B' ? readBinary32(part, value) : readHex32(part, value);
        if (read != NUMBER_OK)
            reportASTError("Conversion fail");
        return value;
    }
    // Text that is no decimal number counts as 0 without a message, unlike a failed B or X term
    // above.
    if (readDecimal32(text, value) != NUMBER_OK)
        return 0;
    return value;
}

} // namespace tavix::preprocessor
