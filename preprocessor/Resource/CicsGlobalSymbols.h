#pragma once
// The CICS global symbol set: the global SET symbols that CICS macros test and
// set, in their fixed order. COPY DFHGDEFS declares them; DFHSYS does too.
#include <span>

#include "preprocessor/AST/DataDecl.h"

namespace tavix::preprocessor {

struct CicsGlobalSymbol {
    DataDeclType kind; // DATA_DECL_A, DATA_DECL_B or DATA_DECL_C
    const char* name;  // with its "&"
    int dimension;     // number of elements
};

std::span<const CicsGlobalSymbol> cicsGlobalSymbols();

} // namespace tavix::preprocessor
