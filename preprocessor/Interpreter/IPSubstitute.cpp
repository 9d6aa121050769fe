/*
 * Scans a text for ampersands, copies what lies between them and puts the character value of each
 * reference in its place. getDelimiterPos measures a reference, and parseReference turns it into a
 * tree or takes the tree from a cache. Since one cached tree serves later uses in other macros,
 * substitute first clears its old bindings, then lets the analyzer bind it in the current scope,
 * and only then evaluates it.
 */
#include "preprocessor/Interpreter/IPSubstitute.h"

#include <unordered_map>

#include "preprocessor/AST/ASTError.h"
#include "preprocessor/AST/ArithExpression.h"
#include "preprocessor/AST/AttrExpression.h"
#include "preprocessor/AST/CharExpression.h"
#include "preprocessor/AST/ConcatExpression.h"
#include "preprocessor/AST/ContainsVarInstruction.h"
#include "preprocessor/AST/DeclarationGeneration.h"
#include "preprocessor/AST/IdentExpression.h"
#include "preprocessor/AST/LogicExpression.h"
#include "preprocessor/AST/RelationalExpression.h"
#include "preprocessor/Analyzer/Analyzer.h"
#include "preprocessor/Interpreter/IPExpr.h"
#include "preprocessor/Interpreter/IPPCB.h"
#include "preprocessor/Parser/TavixPreFactory.h"
#include "preprocessor/Resource/ErrorInformationPool.h"

namespace tavix::preprocessor {

namespace {

// Decides where a reference outside parentheses ends. A period is not accepted, so it ends the
// name and interpret can drop it. The argument is unsigned because a negative char would fail the
// test for 0xA0 and above.
bool isNameChar(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '@' || c == '#' ||
           c == '$' || c == '_' || c == '\\' || c >= 0xA0;
}

// Clears the bindings of a parsed reference kept for reuse, so that a name not
// found in this scope is not read through a binding made in another. A
// variable bound by a lookup in `scope` at the current declaration
// generation keeps its binding: the lookup would find it again.
void unbind(Expression* expr, const void* scope) {
    if (expr == nullptr)
        return;
    switch (expr->getType()) {
    case EXPR_CHAR: {
        auto* e = static_cast<CharExpression*>(expr);
        unbind(e->getDuplicate(), scope);
        unbind(e->getSubscriptStart(), scope);
        unbind(e->getSubscriptLen(), scope);
        break;
    }
    case EXPR_ARITH: {
        auto* e = static_cast<ArithExpression*>(expr);
        unbind(e->getOperand1(), scope);
        unbind(e->getOperand2(), scope);
        break;
    }
    case EXPR_RELATION: {
        auto* e = static_cast<RelationalExpression*>(expr);
        unbind(e->getLeft(), scope);
        unbind(e->getRight(), scope);
        break;
    }
    case EXPR_LOGIC: {
        auto* e = static_cast<LogicExpression*>(expr);
        unbind(e->getLeft(), scope);
        unbind(e->getRight(), scope);
        break;
    }
    case EXPR_CONCAT: {
        auto* e = static_cast<ConcatExpression*>(expr);
        unbind(e->getOperand1(), scope);
        unbind(e->getOperand2(), scope);
        break;
    }
    case EXPR_ATTR: unbind(static_cast<AttrExpression*>(expr)->getReference(), scope); break;
    case EXPR_IDENT: {
        auto* ident = static_cast<IdentExpression*>(expr);
        // Through the cast pointer, getType tells the kind of identifier, whereas the switch above
        // used the kind of expression.
        if (ident->getType() == EXPR_IDENT_ORD) {
            static_cast<IdentOrdExpression*>(ident)->setTarget(nullptr);
        } else if (ident->getType() == EXPR_IDENT_SEQ) {
            static_cast<IdentSeqExpression*>(ident)->setTarget(nullptr);
        } else if (ident->getType() == EXPR_IDENT_VAR) {
            auto* var = static_cast<IdentVarExpression*>(ident);
            if (!var->isBoundIn(scope, DeclarationGeneration::current()))
                var->setTarget(nullptr);
            // Subscripts are visited even when the variable keeps its own binding, because a name
            // inside them may still be bound in another scope.
            if (var->getSubscriptSize() > 0)
                for (auto it = var->getSubscriptBegin(); it != var->getSubscriptEnd(); ++it)
                    unbind(*it, scope);
        }
        break;
    }
    default: break;
    }
}

// Parsed references by their text. Parsing the same reference again in every
// pass of a loop would cost a parse and leave a new tree each time.
constexpr size_t MAX_CACHED_REFERENCES = 65536;

IdentVarExpression* parseReference(const std::string& reference) {
    static std::unordered_map<std::string, IdentVarExpression*> cache;
    auto found = cache.find(reference);
    if (found != cache.end())
        return found->second;
    // One parser serves every reference.
    static TavixPreFactory factory;
    ErrorInformationPool* errors = ErrorInformationPool::GetInstance();
    // The scanner can record an error while the parse still returns 0, so the size of the error
    // list is compared before and after as well as the status.
    const size_t errorsBefore = errors->GetErrorInformationList().size();
    int status = factory.parseStatement(reference);
    // A reference the scanner complained about is parsed (and reported) again at every use.
    const bool clean = status == 0 && errors->GetErrorInformationList().size() == errorsBefore;
    Instruction* built = factory.takeBuiltInstruction();
    if (built == nullptr || built->getType() != INST_TYPE_CONTAINS_VAR)
        return nullptr;
    IdentVarExpression* ident = static_cast<ContainsVarInstruction*>(built)->getIdent();
    // Once the cache is full, new references are still parsed and returned, but they are not kept.
    // Nothing is evicted, so a cached tree must never be deleted by a caller.
    if (ident != nullptr && clean && cache.size() < MAX_CACHED_REFERENCES)
        cache.emplace(reference, ident);
    return ident;
}

} // namespace

std::string IPSubstitute::interpret(std::string text) {
    size_t amp = text.find('&');
    if (amp == std::string::npos)
        return text;
    std::string result;
    result.reserve(text.size() + 16);
    size_t pos = 0;
    while (amp != std::string::npos) {
        result.append(text, pos, amp - pos);
        // A doubled ampersand stands for one literal ampersand: "A&&B" becomes "A&B". Both
        // characters are skipped, so the second cannot start a reference.
        if (amp + 1 < text.size() && text[amp + 1] == '&') {
            result += '&';
            pos = amp + 2;
        } else {
            // For "&A.B" the length is 2, so "&A" is replaced, pos moves to the period and then
            // past it, and "B" follows the value directly. In "&A..B" only the first period is
            // dropped.
            size_t length = getDelimiterPos(std::string_view(text).substr(amp));
            result += substitute(text.substr(amp, length));
            pos = amp + length;
            // The concatenation period after a reference.
            if (pos < text.size() && text[pos] == '.')
                ++pos;
        }
        amp = text.find('&', pos);
    }
    if (pos < text.size())
        result.append(text, pos, std::string::npos);
    return result;
}

// The scan starts at 1 to pass the ampersand. In "&A(1).X" the parenthesis at index 4 brings the
// depth back to 0, so the length is 5. In "&A)" the parenthesis was not opened by the reference,
// so the length is 2 and it stays in the text. While a parenthesis is open any character belongs
// to the reference, and an unclosed one takes the rest of the text.
size_t IPSubstitute::getDelimiterPos(std::string_view text) {
    int depth = 0;
    for (size_t i = 1; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
            if (depth == 0)
                return i + 1;
            if (depth < 0)
                return i;
        } else if (depth == 0 && !isNameChar(c)) {
            return i;
        }
    }
    return text.size();
}

std::string IPSubstitute::substitute(const std::string& reference) {
    IdentVarExpression* ident = parseReference(reference);
    if (ident == nullptr) {
        reportASTError("the symbol is invalid");
        // The reference stays as written.
        return reference;
    }
    IPPCB* pcb = IPPCB::getPCB();
    if (pcb->getOpenCode() != nullptr) {
        Analyzer analyzer(pcb->getOpenCode(), pcb->getCurrentMacro());
        // The scope is asked of the analyzer rather than the control block, so that bindings are
        // kept or cleared for the same scope in which analyze will look the names up.
        unbind(ident, analyzer.getCurrentMacro());
        analyzer.analyze(ident);
    } else {
        // Without open code there is nothing to bind against, so the reference is evaluated
        // without a new analysis.
        unbind(ident, nullptr);
    }
    IPExpr expr;
    return expr.convertC(expr.evaluate(ident)).CData;
}

} // namespace tavix::preprocessor
