/*
 * Binds the names in statements: variables to declarations, ordinary symbols to symbol entries and
 * sequence symbols to blocks. The statement overloads pass their expressions to
 * analyze(Expression*), which recurses and reports failing parts itself, while a bare unbound
 * identifier comes back as false for the caller to report. A SET target that is not found is
 * declared in the current macro and bound again. Lookups depend on the current macro, so the
 * constructor or analyze(Macro*) must set it before that macro's statements are analyzed.
 */
#include "preprocessor/Analyzer/Analyzer.h"

#include <iostream>

#include "preprocessor/AST/AST.h"
#include "preprocessor/AST/ASTError.h"
#include "preprocessor/AST/DeclarationGeneration.h"
#include "preprocessor/AST/ExpressionDepth.h"
#include "preprocessor/AST/GlobalSymbolTable.h"
#include "preprocessor/BlockHandler/Block.h"
#include "preprocessor/BlockHandler/Macro.h"

namespace tavix::preprocessor {

// Without a macro both pointers refer to the open code. Both can still be null, which the lookups
// test for.
Analyzer::Analyzer(Macro* openCode, Macro* currentMacro)
    : OpenCode(openCode), CurrentMacro(currentMacro != nullptr ? currentMacro : openCode) {
    (void)CurrentBlock;
}

void Analyzer::report() { reportASTError("Analyze Failed"); }

namespace {

// Names are short: compared in line, without a library call per candidate.
bool isNamed(const DataDecl* decl, const std::string& name) {
    if (decl == nullptr) return false;
    const std::string& declared = decl->getName();
    // Equal sizes make the index in the loop below valid for both strings.
    if (declared.size() != name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (declared[i] != name[i]) return false;
    return true;
}

} // namespace

// The order decides which declaration wins for a repeated name: the macro's own list, its name
// field, the globals, then the implicit ones. A global therefore hides an implicit declaration of
// the same name.
DataDecl* Analyzer::findDataDecl(const std::string& name) const {
    if (CurrentMacro != nullptr) {
        for (auto it = CurrentMacro->getDataListBegin(); it != CurrentMacro->getDataListEnd(); ++it)
            if (isNamed(*it, name)) return *it;
        DataDecl* nameField = CurrentMacro->getNameFieldDecl();
        if (isNamed(nameField, name)) return nameField;
    }
    if (GlobalSymbolTable::getGlobalDataListSize() != 0)
        for (DataDecl* decl : GlobalSymbolTable::getGlobalDataList())
            if (isNamed(decl, name)) return decl;
    if (CurrentMacro != nullptr)
        for (auto it = CurrentMacro->getImplicitDataListBegin(); it != CurrentMacro->getImplicitDataListEnd(); ++it)
            if (isNamed(*it, name)) return *it;
    return nullptr;
}

// Subscripts are analyzed on each call, even when the name is already bound. A failing subscript
// is reported but does not make the result false.
bool Analyzer::analyze(IdentVarExpression* expr) {
    if (expr == nullptr) return false;
    if (expr->getSubscriptSize() != 0)
        for (auto it = expr->getSubscriptBegin(); it != expr->getSubscriptEnd(); ++it)
            if (!analyze(*it)) report();
    // Declarations only come, so a name found here before is found again
    // while no declaration was added.
    const uint64_t generation = DeclarationGeneration::current();
    // The macro is part of the test because the same name can lead to another declaration in
    // another macro.
    if (expr->isBoundIn(CurrentMacro, generation)) return true;
    DataDecl* decl = findDataDecl(expr->getData());
    if (decl == nullptr) return false;
    expr->bindIn(decl, CurrentMacro, generation);
    return true;
}

bool Analyzer::analyze(IdentOrdExpression* expr) {
    if (expr == nullptr) return false;
    const std::string name = expr->getData();
    if (name.empty()) return false;
    // The current macro is searched first, so its symbol wins over one of the same name in the
    // open code.
    for (Macro* macro : {CurrentMacro, OpenCode}) {
        if (macro == nullptr || macro->getOrdSymbolListSize() == 0) continue;
        for (auto it = macro->getOrdSymbolListBegin(); it != macro->getOrdSymbolListEnd(); ++it) {
            if (*it != nullptr && (*it)->getName() == name) {
                expr->setTarget(*it);
                return true;
            }
        }
    }
    return false;
}

// Without a match the target becomes null, replacing an earlier binding. The result is still true,
// so callers do not add a second report.
bool Analyzer::analyze(IdentSeqExpression* expr) {
    if (expr == nullptr) return true;
    const std::string& name = expr->getData();
    Block* target = nullptr;
    if (CurrentMacro != nullptr) {
        Block* tail = CurrentMacro->getBlockTail();
        // The loop runs on after a match, so the last block with the label wins: with blocks A, B,
        // A before the tail, label A gives the third. The tail itself is not searched.
        for (Block* block = CurrentMacro->getBlockHead(); block != nullptr && block != tail;
             block = block->getNextBlock())
            if (block->getLabel() == name) target = block;
    }
    expr->setTarget(target);
    if (target == nullptr) reportASTError("Expression Resolve Failed");
    return true;
}

bool Analyzer::analyze(IdentExpression* expr) {
    if (expr == nullptr) return false;
    // The casts rely on the type tag matching the real class of the object.
    switch (expr->getType()) {
    case EXPR_IDENT_ORD:
        return analyze(static_cast<IdentOrdExpression*>(expr));
    case EXPR_IDENT_SEQ:
        return analyze(static_cast<IdentSeqExpression*>(expr));
    case EXPR_IDENT_VAR:
        return analyze(static_cast<IdentVarExpression*>(expr));
    default:
        return true;
    }
}

// Composite kinds return true even when a part fails, because part() has already reported it. For
// &A+&B with &B unbound, the sum makes one report and returns true; &B on its own returns false
// and leaves the report to the caller.
bool Analyzer::analyze(Expression* expr) {
    if (expr == nullptr) return true;
    // Deeper parts are not evaluated either (the evaluator reports them).
    static ExpressionWalk analysis;
    // The guard lives until this call returns, so the nested calls made through part() run inside
    // it.
    const ExpressionDepth depth(analysis);
    if (depth.tooDeep()) return true;
    // A part that is present and fails is reported here.
    auto part = [this](Expression* sub) {
        if (sub != nullptr && !analyze(sub)) report();
    };
    switch (expr->getType()) {
    case EXPR_CHAR: {
        auto* chr = static_cast<CharExpression*>(expr);
        part(chr->getSubscriptStart());
        part(chr->getSubscriptLen());
        part(chr->getDuplicate());
        return true;
    }
    case EXPR_ARITH: {
        auto* arith = static_cast<ArithExpression*>(expr);
        part(arith->getOperand1());
        part(arith->getOperand2());
        return true;
    }
    case EXPR_RELATION: {
        auto* rel = static_cast<RelationalExpression*>(expr);
        part(rel->getLeft());
        part(rel->getRight());
        return true;
    }
    case EXPR_LOGIC: {
        auto* logic = static_cast<LogicExpression*>(expr);
        part(logic->getLeft());
        part(logic->getRight());
        return true;
    }
    case EXPR_CONCAT: {
        auto* concat = static_cast<ConcatExpression*>(expr);
        part(concat->getOperand1());
        part(concat->getOperand2());
        return true;
    }
    case EXPR_ATTR: {
        auto* attr = static_cast<AttrExpression*>(expr);
        // An unbound reference gives only a warning on standard error, not an "Analyze Failed"
        // report.
        if (attr->getReference() != nullptr && !analyze(attr->getReference()))
            std::cerr << "W : (" << attr->getLocString() << ")Symbol Resolve Failed for ATTR EXPR" << std::endl;
        return true;
    }
    case EXPR_IDENT:
        return analyze(static_cast<IdentExpression*>(expr));
    // Nothing below a function expression is visited here.
    case EXPR_LITERAL:
    case EXPR_FUNCTION:
        return true;
    default:
        // The unknown kind is reported here; returning true keeps the caller from reporting it
        // again.
        report();
        return true;
    }
}

// Runs only after the lookup of the target has failed. The target must not be null, as its name is
// read without a test.
void Analyzer::declareImplicit(SetInstruction* inst) {
    DataDeclType type = DATA_DECL_NONE;
    switch (inst->getType()) {
    case SET_TYPE_A:
        type = DATA_DECL_A;
        break;
    case SET_TYPE_B:
        type = DATA_DECL_B;
        break;
    case SET_TYPE_C:
        type = DATA_DECL_C;
        break;
    default:
        return;
    }
    // With no current macro nothing is added, so the second lookup in the caller fails and makes
    // the report.
    if (CurrentMacro == nullptr) return;
    CurrentMacro->addImplicitDataDecl(new DataDecl(type, inst->getTarget()->getData(), nullptr, nullptr));
}

bool Analyzer::analyze(SetInstruction* inst) {
    if (inst == nullptr) return true;
    // The target comes before the source, so a new variable that also appears in its own source
    // value is already declared when that value is analyzed.
    if (IdentVarExpression* target = inst->getTarget()) {
        if (!analyze(target)) {
            // The first failure is not reported, as an assignment may introduce the name: SETA to
            // an unknown variable adds a DATA_DECL_A entry, which the second lookup finds.
            declareImplicit(inst);
            if (!analyze(target)) report();
        }
    }
    if (inst->getSource() != nullptr) {
        if (!analyze(inst->getSource())) report();
    } else if (ExprVec* values = inst->getSourceVec()) {
        for (Expression* value : *values) {
            // A bare identifier that cannot be bound ends the loop and leaves later values
            // unanalyzed. A composite value with a failing part returns true, so the loop goes on.
            if (!analyze(value)) {
                report();
                break;
            }
        }
    }
    return true;
}

bool Analyzer::analyze(AifInstruction* inst) {
    if (inst == nullptr || inst->getOperandVecSize() == 0) return true;
    for (auto it = inst->getOperandVecBegin(); it != inst->getOperandVecEnd(); ++it) {
        if (*it == nullptr) continue;
        if ((*it)->getCondition() != nullptr && !analyze((*it)->getCondition())) report();
        // The result is dropped because the label lookup makes its own report.
        if ((*it)->getTarget() != nullptr) analyze((*it)->getTarget());
    }
    return true;
}

bool Analyzer::analyze(AgoInstruction* inst) {
    if (inst == nullptr) return true;
    if (inst->getEval() != nullptr && !analyze(inst->getEval())) report();
    // A label that is not found does not stop the loop, so the remaining targets are still looked
    // up.
    if (inst->getTargetListSize() != 0)
        for (auto it = inst->getTargetListBegin(); it != inst->getTargetListEnd(); ++it)
            if (*it != nullptr) analyze(*it);
    return true;
}

bool Analyzer::analyze(ActrInstruction* inst) {
    if (inst != nullptr && inst->getEval() != nullptr && !analyze(inst->getEval())) report();
    return true;
}

// Severity and message are checked separately, so one statement can give two reports.
bool Analyzer::analyze(MnoteInstruction* inst) {
    if (inst == nullptr) return true;
    if (inst->getSeverity() != nullptr && !analyze(inst->getSeverity())) report();
    if (inst->getMessage() != nullptr && !analyze(inst->getMessage())) report();
    return true;
}

bool Analyzer::analyze(CopyInstruction* inst) {
    // Only a member named through a variable needs binding.
    if (inst != nullptr && inst->getMemberVar() != nullptr && !analyze(inst->getMemberVar())) report();
    return true;
}

// This overload and the next three look nothing up; a model statement keeps its fields as text,
// with any variable names in them unbound.
bool Analyzer::analyze(AnopInstruction*) { return true; }

bool Analyzer::analyze(MacroExitInstruction*) { return true; }

bool Analyzer::analyze(ModelInstruction*) { return true; }

bool Analyzer::analyze(CommentInstruction*) { return true; }

bool Analyzer::analyze(Macro* macro) {
    if (macro == nullptr) return true;
    // Later lookups use this macro; a null argument leaves the previous one current.
    CurrentMacro = macro;
    // Dimensions are numeric literals: accepted as they are.
    return true;
}

} // namespace tavix::preprocessor
