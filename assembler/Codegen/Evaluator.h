#pragma once
// The expression evaluator of the assembler: absolute, relocatable and relative
// values, implied operand lengths and the L' attribute.
//
// A value is relocatable when exactly one section enters it with the count 1 and
// every other section with 0, absolute when all counts are 0.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "assembler/Codegen/FlatMap.h"
#include "assembler/Codegen/RelocMap.h"

namespace tavix::assembler {

class ASMNode;
class Expression;
class Instruction;
class Module;

class Evaluator {
public:
    // The process-wide evaluator, created on the first call. It evaluates against the
    // module passed last, so a module that has gone is never read.
    static Evaluator* getEvaluator(Module& module);

    // Value of expr at the statement's location; relocCnt 0 absolute, 1 relocatable
    // (operandSectionName then names its section), anything else invalid.
    int64_t evalRelocExprToInt(const Expression* expr, int8_t& relocCnt, std::string& operandSectionName,
                               const Instruction* inst);
    // Halfword distance of expr from the statement.
    int64_t evalRelativeExprToInt(const Expression* expr, int8_t& relocCnt, std::string& operandSectionName,
                                  const Instruction* inst);
    // Absolute value; lc is the value of "*".
    int64_t evalAbsoluteExprToInt64(const Expression* expr, int64_t lc);
    // Absolute value limited to 0..256.
    uint64_t evalAbsoluteExprToUInt64(const Expression* expr, int64_t lc);
    // A value the layout needs when it reaches a statement (a duplication factor, a length
    // modifier): absolute, with "*" the statement's location, so MSG+12-* is the distance
    // from the statement to MSG+12. One error tied to the expression, naming `what`, when
    // it is not absolute or needs the location of a statement the layout has not reached
    // yet; the value is then 0.
    int64_t evalLayoutValue(const Expression* expr, const Instruction& statement, const std::string& what);
    // Implied length of an operand in bytes.
    uint64_t evalOperandSize(const Expression* expr);
    // Value of an attribute reference (only L' is supported).
    int64_t evalTypeRef(const Expression* expr);

    // Building blocks: a value whose counts are added to relocMap, an implied length
    // without the 256 check, and the relocation counts.
    int64_t evalRelocExprToIntInner(const Expression* expr, int64_t lc, std::string instSectionName,
                                    RelocMap& relocMap);
    uint64_t evalOperandSizeInner(const Expression* expr);
    static void evaluateRelocMap(const RelocMap& relocMap, int8_t& relocCnt, std::string& opSectionName);
    static void addRelocCnt(RelocMap& globalRelocMap, const RelocMap& localRelocMap);
    static void subRelocCnt(RelocMap& globalRelocMap, const RelocMap& localRelocMap);
    static void insertRelocCnt(RelocMap& relocMap, std::string key);

    // How many EQU values and length attributes have been computed; each is computed
    // at most once per top-level evaluation.
    uint64_t getSymbolEvaluationCount() const { return symbolEvaluationCount; }

    // The statement labelled name (Module::findInstructionByLabel).
    Instruction* findLabel(const std::string& name);

    Evaluator(const Evaluator&) = delete;
    Evaluator& operator=(const Evaluator&) = delete;

private:
    explicit Evaluator(const Module& module) : module(&module) {}

    // What an evaluation needs of a labelled statement: the value of an EQU, or the
    // length attribute of any statement.
    enum class SymbolPart { VALUE, LENGTH };
    struct SymbolKey {
        Instruction* inst;
        SymbolPart part;
        bool operator==(const SymbolKey& other) const { return inst == other.inst && part == other.part; }
    };
    struct SymbolKeyHash {
        std::size_t operator()(const SymbolKey& key) const
        {
            return std::hash<const void*>()(key.inst) * 2 + static_cast<std::size_t>(key.part);
        }
    };
    struct SymbolResult {
        bool done = false; // false while its references are being resolved
        int64_t value = 0;
        RelocMap relocMap;
    };
    // A symbol that an expression refers to, with the term that names it.
    struct SymbolReference {
        SymbolKey key;
        const Expression* term;
    };

    // The outermost evaluation call keeps the symbol results; nested calls share them.
    class Session {
    public:
        explicit Session(Evaluator& evaluator) : evaluator(evaluator) { ++evaluator.sessionDepth; }
        ~Session()
        {
            if (--evaluator.sessionDepth == 0) {
                evaluator.symbolResults.clear();
            }
        }
        Session(const Session&) = delete;
        Session& operator=(const Session&) = delete;

    private:
        Evaluator& evaluator;
    };

    // Values (EvaluatorValue.cpp, EvaluatorTerms.cpp).
    int64_t evalTopLevel(const Expression* expr, int64_t lc, const std::string& instSectionName,
                         RelocMap& relocMap, const ASMNode* owner);
    int64_t evalValue(const Expression* expr, int64_t lc, const std::string& instSectionName, RelocMap& relocMap,
                      uint32_t depth);
    int64_t evalArithmetic(const Expression* expr, int64_t lc, const std::string& instSectionName,
                           RelocMap& relocMap, uint32_t depth);
    int64_t evalSimpleTerm(const Expression* expr, int64_t lc, const std::string& instSectionName,
                           RelocMap& relocMap);
    // What a term contributes to a value: the value, and the relocation counts, which are
    // none, one section counted once, or the counts of an EQU's value (valid until the
    // next symbol is resolved).
    struct TermValue {
        int64_t value = 0;
        const std::string* section = nullptr;
        const RelocMap* counts = nullptr;
    };
    TermValue evalTerm(const Expression* expr, int64_t lc, const std::string& instSectionName);
    TermValue evalSymbolTerm(const Expression* term, const std::string& symbol);
    // A top-level expression that is a single term: its value and its relocation classified
    // as evaluateRelocMap classifies its counts, without a map. False (nothing evaluated)
    // for any other expression.
    bool evalSingleTerm(const Expression* expr, int64_t lc, const std::string& instSectionName, int64_t& value,
                        int8_t& relocCnt, std::string& sectionName);
    uint64_t evalOperandSizeAt(const Expression* expr, uint32_t depth);
    // insertRelocCnt without copying the name.
    static void enterSection(RelocMap& relocMap, const std::string& sectionName);

    // Symbols (EvaluatorSymbols.cpp): each EQU value and length attribute is computed once
    // per session, the symbols it refers to first, without recursing along chains of EQUs;
    // a symbol that refers back to itself is reported.
    const SymbolResult& resolveSymbol(SymbolKey key, const Expression* term);
    std::vector<SymbolReference> referencesOf(SymbolKey key);
    void collectReferences(const Expression* expr, std::vector<SymbolReference>& references);
    void collectTermReference(const Expression* term, std::vector<SymbolReference>& references);
    void reportCycle(const SymbolReference& reference);
    SymbolResult computeSymbol(SymbolKey key, const Expression* term);
    SymbolResult computeEquValue(Instruction* equ, const Expression* term);
    int64_t computeEquLength(Instruction* equ, const Expression* term);
    void evalEquLengthOperand(Instruction* equ);
    void evalEquTypeOperand(Instruction* equ);
    void checkEquOperandCount(const Instruction* equ, const Expression* term);
    // Length attribute of a statement other than EQU (EvaluatorAttribute.cpp).
    int64_t computeLength(Instruction* inst, const Expression* term);
    // The expression of the statement's operand at index; null when omitted.
    static const Expression* operandExpression(const Instruction* inst, size_t index);

    // While the layout evaluates a value: the first statement whose location the value
    // needed before the layout reached it, and the statement whose location "*" stands for
    // inside an EQU operand (null: the caller's statement, always laid out).
    class LocationWatch;
    void noteLocationRead(const Instruction* inst);
    bool watchingLocations = false;
    const Instruction* unlocatedReference = nullptr;
    const Instruction* locationOwner = nullptr;

    const Module* module;
    uint32_t sessionDepth = 0;
    FlatMap<SymbolKey, SymbolResult, SymbolKeyHash> symbolResults;
    uint64_t symbolEvaluationCount = 0;
};

} // namespace tavix::assembler
