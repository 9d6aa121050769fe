#pragma once
// ExecHandler: the EXEC statement switch (--enable-cics) and dispatcher.
//
// The EXEC CICS translator is not available in this build: with the switch
// on, an EXEC CICS statement prints the coded message of a missing translator
// library and fails the run, and EXEC SQL is refused; both stay unchanged.
// With the switch on, calls of DFHEIRET, DFHEISTG and DFHEIEND are put before
// the first END unless a DFHEIEND statement came earlier.
#include <string>
#include <vector>

namespace tavix::preprocessor {

class ExecStatement {
public:
    ExecStatement(std::string name, std::string opcode, std::string operand)
        : name(std::move(name)), opcode(std::move(opcode)), operand(std::move(operand)) {}
    const std::string& getName() const { return name; }
    const std::string& getOpcode() const { return opcode; }
    const std::string& getOperand() const { return operand; }

private:
    std::string name;
    std::string opcode;
    std::string operand;
};

class ExecHandler {
public:
    static ExecHandler* getInstance();

    void setEnable(bool on) { enabled = on; }
    bool isEnabled() const { return enabled; }
    void setDebug(bool on) { debug = on; }
    bool isDebug() const { return debug; }

    // Replacement statements for one model statement; empty: keep it.
    // fileName and line place the error record of a refused statement.
    std::vector<ExecStatement> interpret(const std::string& name, const std::string& opcode,
                                         const std::string& operand, const std::string& fileName = "",
                                         unsigned line = 0);

    // "$STONEGATE_HOME/lib/libquarn.so" ("/lib/libquarn.so" when unset or empty).
    static std::string translatorPath();

private:
    ExecHandler() = default;
    // A statement that is no EXEC statement: the calls before the first END.
    std::vector<ExecStatement> interpretAsmStmt(const std::string& name, const std::string& opcode,
                                                const std::string& operand);

    bool debug = false;
    // Pending calls before END: cleared by a DFHEIEND statement or once made.
    bool DFHEIEND = true;
    static bool enabled;
};

} // namespace tavix::preprocessor
