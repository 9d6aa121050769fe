#pragma once
// ExecHandler: the EXEC statement switch (--enable-cics) and dispatcher.
// EXEC CICS goes to the translator front, EXEC SQL is refused, and calls of
// DFHEIRET, DFHEISTG and DFHEIEND are put before the first END unless a
// DFHEIEND statement came earlier.
#include <memory>
#include <string>
#include <vector>

#include "preprocessor/ExecHandler/ExecStatement.h"

namespace tavix::preprocessor {

class ExecCicsHandler;
class ExecSqlHandler;

class ExecHandler {
public:
    static ExecHandler* getInstance();

    void setEnable(bool on) { enabled = on; }
    bool isEnabled() const { return enabled; }
    void setDebug(bool on);
    bool isDebug() const { return debug; }

    // Replacement statements for one model statement; empty: keep it.
    // fileName and line place the messages of a refused statement.
    std::vector<ExecStatement> interpret(const std::string& name, const std::string& opcode,
                                         const std::string& operand, const std::string& fileName = "",
                                         unsigned line = 0);

private:
    ExecHandler();
    std::vector<ExecStatement> interpretExecStmt(const std::string& name, const std::string& opcode,
                                                 const std::string& operand, const std::string& fileName,
                                                 unsigned line);
    // A statement that is no EXEC statement: the calls before the first END.
    std::vector<ExecStatement> interpretAsmStmt(const std::string& name, const std::string& opcode,
                                                const std::string& operand);

    // Pending calls before END: cleared by a DFHEIEND statement or once made.
    bool DFHEIEND = true;
    bool debug = false;
    std::unique_ptr<ExecCicsHandler> cicsHandler;
    std::unique_ptr<ExecSqlHandler> sqlHandler;
    static bool enabled;
};

} // namespace tavix::preprocessor
