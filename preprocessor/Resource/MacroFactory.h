#pragma once
// MacroFactory: the preprocessor's table of built-in macros, by name.
#include <string>
#include <unordered_map>

#include "preprocessor/LineHandler/OpcodeTable.h"

namespace tavix::preprocessor {

class MacroFactory {
public:
    // The process-wide table, made on the first call. Its names are also
    // macro names of the statement scanner.
    static MacroFactory* getFactory();

    // The built-in macro's kind, OPCODE_TYPE_NONE for any other word.
    OpCodeType lookupMacro(const std::string& name) const;

    // "SUPPORTED MACRO (<n>)", the names one per line, an empty line.
    void printSupportedList() const;

private:
    MacroFactory();

    std::unordered_map<std::string, OpCodeType> Macros;
};

} // namespace tavix::preprocessor
