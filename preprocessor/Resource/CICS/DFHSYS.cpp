/*
 * Works purely through global symbols: loadGBLVars declares the set from the shared table, and
 * createInstructions stores the environment values. DFHEIENT runs it ahead of its own statements.
 */
#include "preprocessor/Resource/CICS/DFHSYS.h"

#include "preprocessor/Resource/CICS/CicsGlobalSymbols.h"

namespace tavix::preprocessor {

namespace {

// &TMDATE and &LOASUF are not in the CICS set: they are declared on their first store.
const struct {
    const char* name;
    const char* value;
} EnvironmentValues[] = {
    {"&ASSMBLR", "U"},
    {"&VMTIME", "TTTT"},
    {"&TMDATE", "DDDD"},
    {"&COMPONENT", "00000000"},
    {"&YEAR", "YYYY"},
    {"&ELEMENT", "STNG"},
    {"&VERSION", "0000"},
    {"&VER", "0.0.0"},
    {"&SMF", "0000"},
    {"&PROD", "STNG"},
    {"&PRODUCT", "CICS TRANSACTION SERVER"},
    {"&PRODSH", "CICS TS"},
    {"&CTSVER", "0000"},
    {"&CTSV", "0000"},
    {"&SUBSYS", "CICS"},
    {"&LOASUF", ""},
};

} // namespace

DFHSYS::DFHSYS(MCallInstruction* call) : SystemMacro("DFHSYS", call) {}

void DFHSYS::resolveOperand() {}

void DFHSYS::loadGBLVars() {
    for (const CicsGlobalSymbol& symbol : cicsGlobalSymbols())
        addGlobalDataDecl(symbol.kind, symbol.name, symbol.dim);
}

void DFHSYS::createInstructions(Interpreter* /*ip*/) {
    // Each value goes into element 1 as a character symbol. Every call stores them again, so a
    // value the source gave one of these symbols earlier is replaced.
    for (const auto& [name, value] : EnvironmentValues)
        setGlobalDataDecl(DATA_DECL_C, name, 1, value);
}

} // namespace tavix::preprocessor
