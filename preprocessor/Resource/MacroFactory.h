#pragma once
// MacroFactory: the preprocessor's table of built-in macros, by name.
#include <string>
#include <unordered_map>

#include "preprocessor/LineHandler/OpcodeTable.h"

namespace tavix::preprocessor {

class Interpreter;
class MCallInstruction;

class MacroFactory {
public:
    // The process-wide table, made on the first call. Its names are also
    // macro names of the statement scanner.
    static MacroFactory* getFactory();

    // The built-in macro's kind, OPCODE_TYPE_NONE for any other word.
    OpCodeType lookupMacro(const std::string& name) const;

    // The expansion text of the call of the built-in `type` (a type that
    // lookupMacro gave). DFHEJECT expands to nothing and counts no call.
    std::string interpret(Interpreter* ip, MCallInstruction* call, OpCodeType type);

    // "SUPPORTED MACRO (<n>)", the names one per line, an empty line.
    void printSupportedList() const;

private:
    MacroFactory();
    // Enters the name (an existing entry keeps its type) and makes it a macro
    // name of the statement scanner.
    void addMacro(const std::string& name, OpCodeType type);

    std::unordered_map<std::string, OpCodeType> Macros;
};

} // namespace tavix::preprocessor
