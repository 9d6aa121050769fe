#pragma once
// The global SET symbols that CICS macros test and set, in declaration order.
#include <span>

#include "preprocessor/AST/DataDecl.h"

namespace tavix::preprocessor {

struct CicsGlobalSymbol {
    DataDeclType kind;
    const char* name; // with its '&'
    int dim;          // elements
};

std::span<const CicsGlobalSymbol> cicsGlobalSymbols();

} // namespace tavix::preprocessor
