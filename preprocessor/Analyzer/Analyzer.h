#pragma once
// Analyzer: binds the names of conditional-assembly statements (variable,
// ordinary and sequence symbols) to their targets in the syntax tree and
// declares undeclared SET targets implicitly in the current macro.

#include "preprocessor/AST/DataDecl.h"

namespace tavix::preprocessor {

class Macro;
class Block;
class Expression;
class IdentExpression;
class IdentVarExpression;
class IdentOrdExpression;
class IdentSeqExpression;
class SetInstruction;
class AifInstruction;
class AgoInstruction;
class ActrInstruction;
class MnoteInstruction;
class CopyInstruction;
class AnopInstruction;
class MacroExitInstruction;
class ModelInstruction;
class CommentInstruction;

class Analyzer {
public:
    // currentMacro defaults to the open code.
    Analyzer(Macro* openCode, Macro* currentMacro = nullptr);

    Macro* getOpenCode() const { return OpenCode; }
    Macro* getCurrentMacro() const { return CurrentMacro; }

    // Name bindings: false when the name is not bound (no report here).
    bool analyze(IdentVarExpression* expr);
    bool analyze(IdentOrdExpression* expr);
    // Always true; "Expression Resolve Failed" when no block has the label.
    bool analyze(IdentSeqExpression* expr);
    bool analyze(IdentExpression* expr);
    // False only for a bare identifier that is not bound.
    bool analyze(Expression* expr);

    // Statements: always true.
    bool analyze(SetInstruction* inst);
    bool analyze(AifInstruction* inst);
    bool analyze(AgoInstruction* inst);
    bool analyze(ActrInstruction* inst);
    bool analyze(MnoteInstruction* inst);
    bool analyze(CopyInstruction* inst);
    bool analyze(AnopInstruction* inst);
    bool analyze(MacroExitInstruction* inst);
    bool analyze(ModelInstruction* inst);
    bool analyze(CommentInstruction* inst);

    // Makes the macro current; always true.
    bool analyze(Macro* macro);

private:
    // "Analyze Failed" on standard error and as an error record.
    static void report();
    DataDecl* findDataDecl(const std::string& name) const;
    // A new declaration for the target of a SET in the current macro.
    void declareImplicit(SetInstruction* inst);

    Macro* OpenCode;
    Block* CurrentBlock = nullptr;
    Macro* CurrentMacro;
    DataDeclList ImplicitDataList;
};

} // namespace tavix::preprocessor
