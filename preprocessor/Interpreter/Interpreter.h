#pragma once
// Interpreter: executes the open code or one macro body block by block and
// collects the text of the intermediate source that it generates. The
// definitions are split by concern: Interpreter.cpp (statement loop and
// conditional assembly), InterpreterCopy.cpp, InterpreterMacroCall.cpp and
// InterpreterOutput.cpp (model statements and the line layout).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavix::preprocessor {

class Instruction;
class Macro;
class ProcInstruction;
class ModelInstruction;
class CommentInstruction;
class MCallInstruction;
class SetInstruction;
class AifInstruction;
class AgoInstruction;
class ActrInstruction;
class AnopInstruction;
class MnoteInstruction;
class OpsynInstruction;
class CopyInstruction;
class MacroExitInstruction;
class MacroParameter;
class Analyzer;
class IPExpr;
class Data;

class Interpreter {
public:
    // currentMacro null: the open code itself is run.
    Interpreter(Macro* openCode, Macro* currentMacro);
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    // Runs the control block's current macro to its end.
    void interpret();
    const std::string& getOutput() const { return Output; }
    // Appends the text and a line end unless it is empty.
    void manageOutput(const std::string& text);

    // Conditional-assembly statements: the instruction to execute next.
    Instruction* interpret(ProcInstruction* inst);
    Instruction* interpret(SetInstruction* inst);
    Instruction* interpret(AifInstruction* inst);
    Instruction* interpret(AgoInstruction* inst);
    Instruction* interpret(ActrInstruction* inst);
    Instruction* interpret(AnopInstruction* inst);
    Instruction* interpret(MnoteInstruction* inst);
    Instruction* interpret(OpsynInstruction* inst);
    Instruction* interpret(CopyInstruction* inst);
    Instruction* interpret(MacroExitInstruction* inst);

    // Generated text of one statement (empty: no line).
    std::string interpret(ModelInstruction* inst);
    std::string interpret(CommentInstruction* inst);
    std::string interpret(MCallInstruction* inst);

    // One line of the intermediate source, without line end.
    static std::string emitModel(const std::string& name, const std::string& operation,
                                 const std::string& operand);
    // COM, CSECT, CXD, DSECT, EJECT, LTORG, REPRO, RSECT.
    static bool hasNoOperand(const std::string& operation);

    // Builds the call text of a model statement (operand cut at its
    // remark), parses it and expands it; built-in macros make their nested
    // calls through it (InterpreterMacroCall.cpp).
    std::string runMacroCall(const std::string& name, const std::string& operation,
                             const std::string& operand);

    // Binds the call's operands to the parameters of the control block's
    // current macro and builds its &SYSLIST.
    void setArgument(std::vector<MacroParameter*>* parameters);

    // Deepest macro nesting and COPY nesting of a run.
    static constexpr int32_t MAX_MACRO_NESTING = 255;
    static constexpr int32_t MAX_COPY_NESTING = 64;

private:
    // Reports a statement this interpreter cannot run yet and fails the run.
    Instruction* notSupported(Instruction* inst, const std::string& what);

    // The statement loop over the macro's blocks.
    void run(Macro* macro);
    // The branch target, counted; with the count used up an error ends
    // the expansion (null).
    Instruction* takeBranch(Instruction* inst, Instruction* target);
    // Converts the evaluator's value to the category `category` (1 A, 2 B, 3 C).
    static bool convertTo(IPExpr& expr, int category, Data& value);
    // SET with a list of values.
    Instruction* storeValues(SetInstruction* inst);

    // COPY (InterpreterCopy.cpp): reads, builds and links the member into the
    // running macro.
    Instruction* copyMember(CopyInstruction* inst, const std::string& member);

    // Macro calls (InterpreterMacroCall.cpp).
    // The definition a call names, searched from the current macro outwards.
    static Macro* findMacroInScope(Macro* from, const std::string& name);

    // Model statements and the line layout (InterpreterOutput.cpp).
    // emitModel's layout of an operand already cut at its remark.
    static std::string layoutLine(const std::string& name, const std::string& operation, const std::string& text);
    // An instruction statement's line (operand cut at its remark), with its
    // effects on sections and symbols.
    std::string emitInstruction(ModelInstruction* inst, const std::string& name, const std::string& operation,
                                const std::string& operand, bool bySynonym);

    Instruction* PC = nullptr;
    std::string Output;
    int32_t ActrCount = 4096;
    Macro* OpenCode;
    Macro* CurrentMacro;
    std::unique_ptr<Analyzer> analyzer;
    // Set when the expansion must end before its last block.
    bool Stopped = false;
};

} // namespace tavix::preprocessor
