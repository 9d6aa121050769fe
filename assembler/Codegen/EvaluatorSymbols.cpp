// EQU values and length attributes, each computed once per evaluation in the order of
// their references.
#include "assembler/AST/ArithmeticExpression.h"
#include "assembler/AST/DataExpression.h"
#include "assembler/AST/Instruction.h"
#include "assembler/AST/Module.h"
#include "assembler/AST/Operand.h"
#include "assembler/AST/SimpleExpression.h"
#include "assembler/AST/TypeRefExpression.h"
#include "assembler/Codegen/Evaluator.h"
#include "error/TavixErrorHandler.h"

namespace tavix::assembler {

namespace {

// EQU operands: value, length attribute, type attribute.
constexpr size_t equValueOperand = 0;
constexpr size_t equLengthOperand = 1;
constexpr size_t equTypeOperand = 2;
// Operands from this index on are never evaluated; checkEquOperandCount reports them when they
// hold an expression.
constexpr size_t equSupportedOperands = 3;

bool isEqu(const Instruction* inst)
{
    return inst->getInstructionType() == I_INSTR_EQU;
}

bool isSectionStatement(const Instruction* inst)
{
    return inst->getInstructionType() == I_INSTR_CSECT || inst->getInstructionType() == I_INSTR_DSECT;
}

// The term of an EQU statement written as one self-defining term and nothing more
// (R1 EQU 1): its value needs nothing resolved first and sets no attribute. Null for
// any other statement.
const SimpleExpression* constantEquTerm(const Instruction* equ)
{
    // A second operand rules the statement out even when the value is a plain number, because the
    // length and type operands have to be evaluated by computeEquValue, which this shortcut
    // bypasses.
    const OperandVec* operands = equ->getOperandVec();
    if (operands == nullptr || operands->size() != 1 || operands->front() == nullptr) {
        return nullptr;
    }
    const ExpressionVec* expressions = operands->front()->getExpressionVec();
    if (expressions == nullptr || expressions->size() != 1) {
        return nullptr;
    }
    const SimpleExpression* term = asSimpleExpression(expressions->front());
    if (term == nullptr) {
        return nullptr;
    }
    switch (term->getSimpleType()) {
    case SimpleExpression::DECIMAL:
    case SimpleExpression::HEXADECIMAL:
    case SimpleExpression::BINARY:
    case SimpleExpression::CHARACTER:
        return term;
    default:
        return nullptr;
    }
}

// Fills evalTerm's section parameter for self-defining terms, which do not use it. It has static
// lifetime because evalTerm can hand back a pointer to that parameter.
const std::string noSection;

} // namespace

// Only the first expression of the operand is looked at. Null covers an operand beyond the end, an
// omitted one and one without expressions, so callers need a single check.
const Expression* Evaluator::operandExpression(const Instruction* inst, size_t index)
{
    const OperandVec* operands = inst->getOperandVec();
    if (operands == nullptr || index >= operands->size() || (*operands)[index] == nullptr) {
        return nullptr;
    }
    const ExpressionVec* expressions = (*operands)[index]->getExpressionVec();
    if (expressions == nullptr || expressions->empty()) {
        return nullptr;
    }
    return expressions->front();
}

// Looks for a finished result first, then takes a shortcut for constant EQUs and for symbols
// without references, and otherwise walks the references. The returned reference points into
// symbolResults, so read what you need before resolving another symbol. `term` is the place where
// the symbol is used and serves error messages.
const Evaluator::SymbolResult& Evaluator::resolveSymbol(SymbolKey key, const Expression* term)
{
    Session session(*this);
    if (SymbolResult* known = symbolResults.find(key)) {
        // An entry that exists but is not done is still being computed further up the call chain,
        // so the symbol depends on itself. reportCycle finishes that same entry with value 0; it
        // adds no key, so `known` still points at it.
        if (!known->done) {
            reportCycle({key, term});
        }
        return *known;
    }
    if (key.part == SymbolPart::VALUE && isEqu(key.inst)) {
        if (const SimpleExpression* constant = constantEquTerm(key.inst)) {
            ++symbolEvaluationCount;
            // Holding this reference across evalTerm is sound because a self-defining term
            // resolves no symbol and so adds nothing to the table.
            SymbolResult& result = symbolResults[key];
            result.value = evalTerm(constant, key.inst->getLocationCounterInt(), noSection).value;
            result.done = true;
            return result;
        }
    }

    if (referencesOf(key).empty()) {
        // Nothing to resolve first (a constant, a plain length).
        symbolResults[key] = SymbolResult{};
        // The result is built in a local and stored through a fresh lookup, so no reference into
        // the table is held while computeSymbol runs and may add entries.
        SymbolResult result = computeSymbol(key, term);
        result.done = true;
        SymbolResult& stored = symbolResults[key];
        stored = std::move(result);
        return stored;
    }

    // Depth-first over the references, kept on an explicit stack: a symbol is computed
    // once everything it refers to is known. Reaching a symbol whose references are still
    // open closes a cycle.
    struct Pending {
        SymbolKey key;
        const Expression* term;
        bool expanded;
    };
    std::vector<Pending> pending{{key, term, false}};
    while (!pending.empty()) {
        // This is a copy because push_back below may reallocate the stack and move its entries.
        const Pending top = pending.back();
        const SymbolResult* state = symbolResults.find(top.key);
        // A symbol can be on the stack twice: A EQU B+B pushes B two times before either is
        // computed. The second one is found done here and dropped. A symbol closed by reportCycle
        // also leaves the stack this way.
        if (state != nullptr && state->done) {
            pending.pop_back();
            continue;
        }
        // The first visit only pushes the references and leaves the symbol beneath them; the
        // second visit computes it. For A EQU B+1 and B EQU 5, A is expanded, B is pushed,
        // expanded and computed as 5, and then A comes back to the top and gives 6.
        if (!top.expanded) {
            pending.back().expanded = true;
            // The unfinished entry marks the symbol as open. It must be stored before the
            // references are examined, or a symbol that refers directly to itself would be pushed
            // again instead of being recognised as a cycle.
            symbolResults[top.key] = SymbolResult{};
            for (const SymbolReference& reference : referencesOf(top.key)) {
                const SymbolResult* referenced = symbolResults.find(reference.key);
                if (referenced == nullptr) {
                    pending.push_back({reference.key, reference.term, false});
                } else if (!referenced->done) {
                    // With A EQU B and B EQU A, expanding B finds A open: A is reported and fixed
                    // at 0, B is then computed from that 0, and A is popped without being
                    // computed.
                    reportCycle(reference);
                }
            }
            continue;
        }
        // The references are finished by now, so nested resolveSymbol calls find them in the
        // table, and the call depth does not grow with the length of an EQU chain.
        SymbolResult result = computeSymbol(top.key, top.term);
        result.done = true;
        symbolResults[top.key] = std::move(result);
        pending.pop_back();
    }
    // Looked up anew because entries added during the walk may have moved this one.
    return symbolResults[key];
}

// Marks the symbol done with value 0 and no sections, so further references to it read that result
// and do not raise the same error again.
void Evaluator::reportCycle(const SymbolReference& reference)
{
    TavixErrorHandler::getErrorHandler()->pushError(CODEGEN_EXPRESSION_INVALID, reference.term,
                                                    reference.key.inst->getNameString());
    SymbolResult& result = symbolResults[reference.key];
    result = SymbolResult{};
    result.done = true;
}

// Must list what computeSymbol will read for the same key. The value of an EQU covers all three
// supported operands because computeEquValue evaluates the length and type operands too; its
// length needs only the second. A dependency left out here would be resolved by a nested call
// during the computation and bring back deep recursion.
std::vector<Evaluator::SymbolReference> Evaluator::referencesOf(SymbolKey key)
{
    std::vector<SymbolReference> references;
    const Instruction* inst = key.inst;
    if (isEqu(inst)) {
        if (key.part == SymbolPart::VALUE) {
            for (size_t index = 0; index < equSupportedOperands; ++index) {
                collectReferences(operandExpression(inst, index), references);
            }
        } else {
            collectReferences(operandExpression(inst, equLengthOperand), references);
        }
        return references;
    }
    // A section's length comes from the module and needs no other symbol. For other statements
    // only a length modifier or a length reference in the first operand can name one, matching the
    // cases in computeLength.
    if (key.part == SymbolPart::LENGTH && !isSectionStatement(inst)) {
        const Expression* first = operandExpression(inst, 0);
        if (first != nullptr && first->getExpressionTypeEnum() == Expression::DATA) {
            collectReferences(static_cast<const DataExpression*>(first)->getLengthModifier(), references);
        } else if (first != nullptr && first->getExpressionTypeEnum() == Expression::TYPE_REF) {
            collectReferences(first, references);
        }
    }
    return references;
}

void Evaluator::collectReferences(const Expression* expr, std::vector<SymbolReference>& references)
{
    if (expr == nullptr) {
        return;
    }
    if (expr->getExpressionTypeEnum() != Expression::ARITHMETIC) {
        collectTermReference(expr, references);
        return;
    }
    // An explicit stack keeps deeply nested operators from using up the call stack. A symbol named
    // twice is listed twice, which resolveSymbol tolerates.
    std::vector<const Expression*> open{expr};
    while (!open.empty()) {
        const Expression* current = open.back();
        open.pop_back();
        if (current->getExpressionTypeEnum() != Expression::ARITHMETIC) {
            collectTermReference(current, references);
            continue;
        }
        // Right first, so that references come out left to right.
        const auto* operation = static_cast<const ArithmeticExpression*>(current);
        if (operation->getRight() != nullptr) {
            open.push_back(operation->getRight());
        }
        if (operation->getLeft() != nullptr) {
            open.push_back(operation->getLeft());
        }
    }
}

void Evaluator::collectTermReference(const Expression* term, std::vector<SymbolReference>& references)
{
    switch (term->getExpressionTypeEnum()) {
    case Expression::SIMPLE: {
        const auto* simple = static_cast<const SimpleExpression*>(term);
        if (simple->getSimpleType() != SimpleExpression::ORDINARY_SYMBOL) {
            return;
        }
        // A plain label has its address already, so only EQU symbols have a value to resolve
        // first. An unknown symbol is passed over without an error; evaluating the term reports
        // it.
        Instruction* target = findLabel(simple->getSimpleString());
        if (target != nullptr && isEqu(target)) {
            references.push_back({{target, SymbolPart::VALUE}, term});
        }
        return;
    }
    case Expression::TYPE_REF: {
        const auto* reference = static_cast<const TypeRefExpression*>(term);
        if (reference->getAttrRefType() != I_ATTR_LENGTH) {
            return;
        }
        // Unlike a value, a length is listed for any label, since it may depend on a modifier or
        // another length reference.
        Instruction* target = findLabel(reference->getSymbol());
        if (target != nullptr) {
            references.push_back({{target, SymbolPart::LENGTH}, term});
        }
        return;
    }
    default:
        return;
    }
}

Evaluator::SymbolResult Evaluator::computeSymbol(SymbolKey key, const Expression* term)
{
    ++symbolEvaluationCount;
    if (key.part == SymbolPart::VALUE) {
        return computeEquValue(key.inst, term);
    }
    SymbolResult result;
    // A length is a plain number: relocMap stays empty, so it belongs to no section.
    result.value = isEqu(key.inst) ? computeEquLength(key.inst, term) : computeLength(key.inst, term);
    return result;
}

// Evaluates the length and type operands along with the value, since they set attributes on the
// statement itself. That matters to evalOperandSizeAt, which reads the element size straight from
// the statement.
Evaluator::SymbolResult Evaluator::computeEquValue(Instruction* equ, const Expression* term)
{
    SymbolResult result;
    const Expression* valueExpr = operandExpression(equ, equValueOperand);
    if (valueExpr == nullptr) {
        TavixErrorHandler::getErrorHandler()->pushError(CODEGEN_EXPRESSION_INVALID, equ, equ->getNameString());
    } else {
        const Instruction* const caller = locationOwner;
        // While the value is evaluated, a location counter in it is noted against this EQU, and it
        // stands for the EQU's own place, not that of the statement using the symbol. The previous
        // owner is put back because such evaluations nest.
        locationOwner = equ;
        result.value = evalValue(valueExpr, equ->getLocationCounterInt(), equ->getSectionName(), result.relocMap, 0);
        locationOwner = caller;
    }
    evalEquLengthOperand(equ);
    evalEquTypeOperand(equ);
    checkEquOperandCount(equ, term);
    return result;
}

// Leaves the value operand alone, so X EQU L'X is no cycle: the value of X needs its length, but
// the length does not need the value. Without a length operand, the element size the statement
// already has is returned.
int64_t Evaluator::computeEquLength(Instruction* equ, const Expression* term)
{
    evalEquLengthOperand(equ);
    checkEquOperandCount(equ, term);
    return static_cast<int64_t>(equ->getElementSize());
}

void Evaluator::evalEquLengthOperand(Instruction* equ)
{
    const Expression* lengthExpr = operandExpression(equ, equLengthOperand);
    // An omitted length operand leaves the element size as it was.
    if (lengthExpr != nullptr) {
        equ->setElementSize(static_cast<uint64_t>(evalAbsoluteExprToInt64(lengthExpr, equ->getLocationCounterInt())));
    }
}

void Evaluator::evalEquTypeOperand(Instruction* equ)
{
    const Expression* typeExpr = operandExpression(equ, equTypeOperand);
    if (typeExpr == nullptr) {
        return;
    }
    const int64_t type = evalAbsoluteExprToInt64(typeExpr, equ->getLocationCounterInt());
    // The statement decides whether the number is acceptable as a type attribute; a refusal is
    // reported at the operand itself.
    if (!equ->evalAndSetTypeAttribute(type)) {
        TavixErrorHandler::getErrorHandler()->pushError(CODEGEN_EXPRESSION_INVALID, typeExpr, "");
    }
}

// Program type and assembler type operands are not supported.
void Evaluator::checkEquOperandCount(const Instruction* equ, const Expression* term)
{
    const OperandVec* operands = equ->getOperandVec();
    const size_t count = operands != nullptr ? operands->size() : 0;
    // Omitted operands past the third are accepted. The first one holding an expression is
    // reported and ends the search, so a statement gets at most one such error per check.
    for (size_t index = equSupportedOperands; index < count; ++index) {
        if (operandExpression(equ, index) != nullptr) {
            TavixErrorHandler::getErrorHandler()->pushError(CODEGEN_EXPRESSION_INVALID, term, "");
            return;
        }
    }
}

} // namespace tavix::assembler
