/*
 * Turns the shared table of CICS global symbols into one declaration statement per symbol, in
 * table order.
 */
#include "preprocessor/Resource/CICS/DFHGDEFS.h"

#include "preprocessor/Resource/CICS/CicsGlobalSymbols.h"

namespace tavix::preprocessor {

namespace {

const char* declarationWord(DataDeclType kind)
{
    // The table holds A, B and C symbols, so the default case stands for C.
    switch (kind) {
    case DATA_DECL_A:
        return "GBLA";
    case DATA_DECL_B:
        return "GBLB";
    default:
        return "GBLC";
    }
}

} // namespace

std::string DFHGDEFS::interpret()
{
    for (const CicsGlobalSymbol& symbol : cicsGlobalSymbols()) {
        std::string operand = symbol.name;
        if (symbol.dim != 1)
            operand += "(" + std::to_string(symbol.dim) + ")";
        addInstruction("", declarationWord(symbol.kind), operand);
    }
    return Output;
}

} // namespace tavix::preprocessor
