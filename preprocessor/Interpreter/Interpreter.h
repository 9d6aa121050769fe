#pragma once
// Interpreter: executes the open code or one macro body block by block and
// collects the text of the intermediate source that it generates.
#include <cstdint>
#include <string>

namespace tavix {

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

class Interpreter {
public:
    // currentMacro null: the open code itself is run.
    Interpreter(Macro* openCode, Macro* currentMacro);
    ~Interpreter() = default;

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
    // The operand up to its remark.
    static std::string removeOperandRemark(const std::string& operand);
    // True when the quote at pos opens or closes a string.
    static bool isQuoteForLiteral(const std::string& text, size_t pos, bool inString);
    // COM, CSECT, CXD, DSECT, EJECT, LTORG, REPRO, RSECT.
    static bool hasNoOperand(const std::string& operation);

private:
    // Reports a statement this interpreter cannot run yet and fails the run.
    Instruction* notSupported(Instruction* inst, const std::string& what);

    Instruction* PC = nullptr;
    std::string Output;
    int32_t ActrCount = 4096;
    Macro* OpenCode;
    Macro* CurrentMacro;
};

} // namespace tavix
