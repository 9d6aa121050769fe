#pragma once
// SystemMacro: base of the built-in macros. A built-in is made for one call, run by
// interpret() and destroyed; what outlives it lives in the global SET symbols and the
// system variables of the run.
#include <initializer_list>
#include <string>

#include "preprocessor/AST/DataDecl.h"
#include "preprocessor/BlockHandler/Macro.h"

namespace tavix::preprocessor {

class Interpreter;
class MCallInstruction;

class SystemMacro : public Macro {
public:
    static constexpr int MaxPositional = 50;

    SystemMacro(const std::string& name, MCallInstruction* call);
    // Frees the Macro part (its blocks and system variables); the call is not owned.
    virtual ~SystemMacro();
    SystemMacro(const SystemMacro&) = delete;
    SystemMacro& operator=(const SystemMacro&) = delete;

    // Runs initLocalVars, loadGBLVars, resolveLabel, resolveOperand; counts one &SYSNDX,
    // raises &SYSNEST and pushes the call's name on &SYSMAC around createInstructions.
    // Returns a copy of Output.
    std::string interpret(Interpreter* ip);

    // Reads the call's operands into p and the keyword fields.
    virtual void resolveOperand() = 0;
    // Declares the global SET symbols the macro uses.
    virtual void loadGBLVars() = 0;
    // Prepares the macro's own fields before the operands are read.
    virtual void initLocalVars() = 0;
    // Generates the statements into Output; `ip` runs nested calls.
    virtual void createInstructions(Interpreter* ip) = 0;

    // LABEL from the call's name field; empty when it has none.
    void resolveLabel();
    // Appends one statement line to Output (statementLine's layout).
    void addInstruction(const std::string& name, const std::string& opcode, const std::string& operand);
    // Appends a DC or DS statement and records it as an ordinary symbol of the open code.
    void addDataInstruction(const std::string& name, const std::string& opcode, const std::string& operand);
    // Declares the global SET symbol `name` (with its '&') unless one of that name exists.
    DataDecl* addGlobalDataDecl(DataDeclType type, const std::string& name, int dim);
    // Declares if needed and writes element `dim` (from 1) with the value text.
    DataDecl* setGlobalDataDecl(DataDeclType type, const std::string& name, int dim, const std::string& value);
    // "[MNOTE : <message>]" on standard output.
    void printMNOTE(const std::string& message);

protected:
    // Binds the call's operands: each keyword whose "&NAME" matches one of `keywords`
    // fills the field paired with it (a later repeat wins; unknown keywords are ignored);
    // positional values fill p in order (the first MaxPositional). Positional values
    // beyond `positionalTaken` are ignored with a warning naming the call's file and line.
    struct KeywordField {
        const char* keyword; // with its '&', e.g. "&CODEREG"
        std::string* field;
    };
    void resolveOperands(std::initializer_list<KeywordField> keywords, int positionalTaken);

    // An error record naming the call's file and line ("<file>:<line>: <NAME>: message"
    // on standard error); the run fails, the expansion goes on.
    void reportCallError(const std::string& message);
    // "<file>:<line>: warning: <NAME>: message" on standard error; the run goes on.
    void reportCallWarning(const std::string& message);

    std::string p[MaxPositional];
    std::string Output;
    std::string LABEL;
    MCallInstruction* MCall;
};

} // namespace tavix::preprocessor
