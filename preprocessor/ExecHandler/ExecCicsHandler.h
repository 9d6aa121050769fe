#pragma once
// ExecCicsHandler: turns one EXEC CICS statement, through the translator
// library, into statements that build a parameter list (one address per
// argument, then the header block with function code, flags and the index and
// kind of every argument) and call TAVIX_EXEC_CICS with register 1 on it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/quarn/quarn.h"
#include "preprocessor/ExecHandler/ExecStatement.h"

namespace tavix::preprocessor {

class ExecCicsHandler {
public:
    class Param;
    class Symbol;
    class Literal;

    ExecCicsHandler();
    ~ExecCicsHandler();

    // The statement's replacement; empty: keep it (no translator). A refused
    // statement is reported and replaced by its comment line (and its name's
    // EQU). fileName and line place the messages of a statement or argument
    // that is refused.
    std::vector<ExecStatement> interpret(const std::string& name, const std::string& opcode,
                                         const std::string& operand, const std::string& fileName = "",
                                         unsigned line = 0);
    void setDebug(bool on) { debug = on; }

    // "TVXCICS#<n>", counting on over the whole run.
    std::string getUniqLabel();
    // "0" to "15".
    static bool isRegister(const std::string& text);

private:
    void initialize(const std::string& name, const std::string& opcode, const std::string& operand);
    // 0 translated, -1 syntax refused, -2 no translator, -3 unusable record.
    int analyseCicsStatement();
    void adjustArguments(quarn_result_t& record) const;
    void buildParam(int index, const quarn_argval_t& arg);
    void buildHeader(const quarn_result_t& record);
    void buildHeadStatement();
    void buildParamStatement();
    void buildLiteralStatement();
    void buildCallStatement();
    void addLiteral(const std::string& type, const std::string& length, const std::string& value);
    void addSymbol(const std::string& value, bool address);
    // Message on standard error ("file:line : message") and an error record that fails the run.
    void reportAtStatement(const std::string& message) const;
    // The same for a refused statement, as "file:line: message".
    void reportRefusal(const std::string& message) const;
    std::string place() const;
    void recordError(const std::string& message) const;

    // The translator's record of the statement at hand (7,328 bytes), made once.
    std::unique_ptr<quarn_result_t> record;
    std::vector<std::unique_ptr<Param>> paramVec;
    int32_t uniq = 0;
    std::vector<ExecStatement> resultVec;
    std::string name;
    std::string opcode;
    std::string operand;
    std::string callLabel;
    bool debug = false;
    std::string fileName;
    unsigned line = 0;
};

} // namespace tavix::preprocessor
