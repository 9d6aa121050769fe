#pragma once
// GlobalSymbolTable: the process-wide list of global SET-symbol declarations.

#include <cstddef>

#include "preprocessor/AST/DataDecl.h"

namespace tavix::preprocessor {

class GlobalSymbolTable {
public:
    // The list, created empty on first use and never freed.
    static DataDeclList& getGlobalDataList();
    // 0 before the list exists.
    static size_t getGlobalDataListSize();

private:
    static DataDeclList* GlobalDataList;
};

} // namespace tavix::preprocessor
