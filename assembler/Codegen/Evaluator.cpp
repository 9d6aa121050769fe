/*
 * Turns expressions into numbers for the rest of the assembler: relocatable addresses, halfword
 * distances, absolute values and the modifiers the layout needs. The methods that evaluate
 * directly open a Session, so symbol results are shared by nested calls and dropped when the
 * outermost one ends. They then sum relocation counts per section and judge from those whether the
 * value is of the kind asked for. The relative and the 0..256 forms only post-process the result
 * of another method here.
 */
#include "assembler/Codegen/Evaluator.h"

#include "assembler/AST/Expression.h"
#include "assembler/AST/Instruction.h"
#include "assembler/AST/Module.h"
#include "assembler/AST/Word.h"
#include "assembler/Codegen/EvaluatorArithmetic.h"
#include "error/TavixErrorHandler.h"

namespace tavix::assembler {

namespace {

// The section name of an evaluation outside any statement.
const std::string noSection;

// Diagnostics about a statement's operand as a whole name its operation word.
const ASMNode* operationNode(const Instruction* inst)
{
    if (inst == nullptr) {
        return nullptr;
    }
    if (inst->getOpcode() != nullptr) {
        return inst->getOpcode();
    }
    return inst;
}

} // namespace

Evaluator* Evaluator::getEvaluator(Module& module)
{
    static Evaluator* const evaluator = new Evaluator(module);
    // The static is initialized once, so a later call must redirect it here; pointers handed out
    // earlier then evaluate against the new module too.
    evaluator->module = &module;
    return evaluator;
}

Instruction* Evaluator::findLabel(const std::string& name)
{
    return module->findInstructionByLabel(name);
}

int64_t Evaluator::evalRelocExprToInt(const Expression* expr, int8_t& relocCnt, std::string& operandSectionName,
                                      const Instruction* inst)
{
    Session session(*this);
    // Without a statement, "*" is 0 and belongs to no section.
    const int64_t lc = inst != nullptr ? inst->getLocationCounterInt() : 0;
    const std::string& sectionName = inst != nullptr ? inst->getSectionName() : noSection;
    int64_t value = 0;
    // A lone term needs no map. False means nothing was evaluated, so the general path starts
    // afresh.
    if (!evalSingleTerm(expr, lc, sectionName, value, relocCnt, operandSectionName)) {
        RelocMap relocMap;
        value = evalTopLevel(expr, lc, sectionName, relocMap, inst);
        evaluateRelocMap(relocMap, relocCnt, operandSectionName);
    }
    if (relocCnt != 0 && relocCnt != 1) {
        TavixErrorHandler::getErrorHandler()->pushSevere(CODEGEN_INVALID_ARITHMETIC_BETWEEN_ADDRESS,
                                                         operationNode(inst), "");
    }
    return value;
}

int64_t Evaluator::evalRelativeExprToInt(const Expression* expr, int8_t& relocCnt, std::string& operandSectionName,
                                         const Instruction* inst)
{
    int64_t distance = evalRelocExprToInt(expr, relocCnt, operandSectionName, inst);
    // Only a relocatable target has the statement's location taken off; an absolute value already
    // is the distance. A target at 288 seen from 256 gives 32 bytes and returns 16.
    if (relocCnt == 1 && inst != nullptr) {
        distance = evaluator_arithmetic::subtract(distance, inst->getLocationCounterInt());
    }
    if (distance % 2 != 0) {
        TavixErrorHandler::getErrorHandler()->pushSevere(CODEGEN_INVALID_RELATIVE_ADDRESS, operationNode(inst), "");
    }
    return distance / 2;
}

int64_t Evaluator::evalAbsoluteExprToInt64(const Expression* expr, int64_t lc)
{
    Session session(*this);
    int64_t value = 0;
    int8_t relocCnt = 0;
    std::string sectionName;
    if (!evalSingleTerm(expr, lc, noSection, value, relocCnt, sectionName)) {
        RelocMap relocMap;
        value = evalTopLevel(expr, lc, noSection, relocMap, nullptr);
        evaluateRelocMap(relocMap, relocCnt, sectionName);
    }
    // The caller gets 0 after the error, not the section-relative number.
    if (relocCnt != 0) {
        TavixErrorHandler::getErrorHandler()->pushError(CODEGEN_EXPRESSION_INVALID, expr, "");
        return 0;
    }
    return value;
}

// Records unlocated references for one scope. Watches must not nest: the destructor switches
// watching off instead of restoring the earlier state.
class Evaluator::LocationWatch {
public:
    explicit LocationWatch(Evaluator& evaluator) : evaluator(evaluator)
    {
        evaluator.watchingLocations = true;
        evaluator.unlocatedReference = nullptr;
    }
    ~LocationWatch() { evaluator.watchingLocations = false; }
    LocationWatch(const LocationWatch&) = delete;
    LocationWatch& operator=(const LocationWatch&) = delete;

private:
    Evaluator& evaluator;
};

void Evaluator::noteLocationRead(const Instruction* inst)
{
    // Keeps the first offender only, which is the one the error message names.
    if (watchingLocations && unlocatedReference == nullptr && inst != nullptr && !inst->isLocated()) {
        unlocatedReference = inst;
    }
}

int64_t Evaluator::evalLayoutValue(const Expression* expr, const Instruction& statement, const std::string& what)
{
    Session session(*this);
    LocationWatch watch(*this);
    RelocMap relocMap;
    const int64_t value =
        evalTopLevel(expr, statement.getLocationCounterInt(), statement.getSectionName(), relocMap, &statement);
    TavixErrorHandler* errors = TavixErrorHandler::getErrorHandler();
    // Tested before the counts, because two labels of one section cancel to 0 in a difference even
    // when neither has a location yet.
    if (unlocatedReference != nullptr) {
        errors->pushError(CODEGEN_EXPRESSION_INVALID, expr,
                          what + " NEEDS THE LOCATION OF " + unlocatedReference->getNameString() +
                              ", WHICH IS LAID OUT AFTER IT");
        return 0;
    }
    // With MSG at 100 and the statement at 105, MSG+12-* is 7 and its section's count returns to
    // 0, so it passes.
    for (const auto& [sectionName, count] : relocMap) {
        if (count != 0) {
            errors->pushError(CODEGEN_EXPRESSION_INVALID, expr, what + " IS NOT AN ABSOLUTE VALUE");
            return 0;
        }
    }
    return value;
}

uint64_t Evaluator::evalAbsoluteExprToUInt64(const Expression* expr, int64_t lc)
{
    const int64_t value = evalAbsoluteExprToInt64(expr, lc);
    // Checked while still signed, since a negative value would become huge in the cast. 256 is
    // accepted, 257 gives the error and 0.
    if (value < 0 || value > 256) {
        TavixErrorHandler::getErrorHandler()->pushSevere(CODEGEN_OPERAND_LENGTH_OVER_256, expr, "");
        return 0;
    }
    return static_cast<uint64_t>(value);
}

} // namespace tavix::assembler
