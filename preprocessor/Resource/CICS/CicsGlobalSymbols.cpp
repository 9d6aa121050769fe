/*
 * Holds the global SET symbols as one constant table and hands it out as a read-only view, so that
 * a caller can declare them in a single pass.
 */
#include "preprocessor/Resource/CICS/CicsGlobalSymbols.h"

namespace tavix::preprocessor {

namespace {

// Rows are grouped by kind, A before B before C, and readers see them in this order. Most symbols
// have one element; &BMSDEV (24), &BMSOPT (32) and &BMSWK (10) are arrays. &MVS is also declared
// by DFHAFCD::loadGBLVars, with the same kind and dimension.
const CicsGlobalSymbol Symbols[] = {
    {DATA_DECL_A, "&VSDSECT", 1},  {DATA_DECL_A, "&SYSALVL", 1},

    {DATA_DECL_B, "&ASCIIU", 1},   {DATA_DECL_B, "&BIFBAS", 1},   {DATA_DECL_B, "&BIFWRE", 1},
    {DATA_DECL_B, "&BMSDEV", 24},  {DATA_DECL_B, "&BMSDPI", 1},   {DATA_DECL_B, "&BMSOPT", 32},
    {DATA_DECL_B, "&BMSWK", 10},   {DATA_DECL_B, "&COPYROK", 1},  {DATA_DECL_B, "&DFHBUG2", 1},
    {DATA_DECL_B, "&DFHEIMX", 1},  {DATA_DECL_B, "&DFHNOPH", 1},  {DATA_DECL_B, "&DIPDPI", 1},
    {DATA_DECL_B, "&EBCDICU", 1},  {DATA_DECL_B, "&MVS", 1},      {DATA_DECL_B, "&MVS811", 1},
    {DATA_DECL_B, "&NOVTAM", 1},   {DATA_DECL_B, "&RDATT", 1},    {DATA_DECL_B, "&REDSYST", 1},
    {DATA_DECL_B, "&SIP", 1},      {DATA_DECL_B, "&SUEX", 1},     {DATA_DECL_B, "&TCSVEQU", 1},
    {DATA_DECL_B, "&UEH", 1},      {DATA_DECL_B, "&WRBRK", 1},    {DATA_DECL_B, "&TSTFLG", 1},

    {DATA_DECL_C, "&ASSMBLR", 1},  {DATA_DECL_C, "&BMSNL", 1},    {DATA_DECL_C, "&BMSSMI", 1},
    {DATA_DECL_C, "&COMPONENT", 1}, {DATA_DECL_C, "&CTSV", 1},    {DATA_DECL_C, "&CTSVER", 1},
    {DATA_DECL_C, "&ELEMENT", 1},  {DATA_DECL_C, "&LPASUF", 1},   {DATA_DECL_C, "&PROD", 1},
    {DATA_DECL_C, "&PRODSH", 1},   {DATA_DECL_C, "&PRODUCT", 1},  {DATA_DECL_C, "&SMF", 1},
    {DATA_DECL_C, "&SUBSYS", 1},   {DATA_DECL_C, "&SUFX", 1},     {DATA_DECL_C, "&VER", 1},
    {DATA_DECL_C, "&VERSION", 1},  {DATA_DECL_C, "&VMDATE", 1},   {DATA_DECL_C, "&VMTIME", 1},
    {DATA_DECL_C, "&VSEJECT", 1},  {DATA_DECL_C, "&YEAR", 1},     {DATA_DECL_C, "&ZATTACH", 1},
    {DATA_DECL_C, "&ZINPUT", 1},   {DATA_DECL_C, "&ZOUTPUT", 1},
};

} // namespace

std::span<const CicsGlobalSymbol> cicsGlobalSymbols() {
    // The span takes its length from the array, so a new row needs no count changed. The array has
    // static storage, so the view stays valid after the return.
    return Symbols;
}

} // namespace tavix::preprocessor
