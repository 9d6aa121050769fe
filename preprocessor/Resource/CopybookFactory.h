#pragma once
// CopybookFactory: the preprocessor's table of built-in copybooks, by name.
#include <map>
#include <string>

#include "preprocessor/LineHandler/OpcodeTable.h"

namespace tavix::preprocessor {

class CopybookFactory {
public:
    // The process-wide table, made on the first call.
    static CopybookFactory* getFactory();

    // The built-in copybook's kind, OPCODE_TYPE_NONE for any other member name.
    OpCodeType lookupCopybook(const std::string& name) const;

    // The text of the built-in copybook of `type` (a kind lookupCopybook returned);
    // any other kind is a programming error that stops the process.
    std::string getCopybookString(OpCodeType type) const;

    // "SUPPORTED COPYBOOK (<n>)", the names one per line in byte order, an empty line.
    void printSupportedList() const;

private:
    CopybookFactory();

    std::map<std::string, OpCodeType> Copybooks;
};

} // namespace tavix::preprocessor
