/*
 * Turns a fixed table of names and self-defining terms into EQU statements, added to the
 * copybook's output in table order.
 */
#include "preprocessor/Resource/CICS/DFHBMSCA.h"

#include <array>
#include <utility>

namespace tavix::preprocessor {

namespace {

// Name and self-defining term of each constant; every one is an EQU.
constexpr std::array<std::pair<const char*, const char*>, 67> Constants{{
    {"DFHBMPEM", "X'19'"}, {"DFHBMPNL", "X'15'"}, {"DFHBMPFF", "X'0C'"}, {"DFHBMPCR", "X'0D'"},
    {"DFHBMASK", "C'0'"},  {"DFHBMUNP", "C' '"},  {"DFHBMUNN", "C'&&'"}, {"DFHBMPRO", "C'-'"},
    {"DFHBMBRY", "C'H'"},  {"DFHBMDAR", "C'<'"},  {"DFHBMFSE", "C'A'"},  {"DFHBMPRF", "C'/'"},
    {"DFHBMASF", "C'1'"},  {"DFHBMASB", "C'8'"},  {"DFHBMPSO", "X'0E'"}, {"DFHBMPSI", "X'0F'"},
    {"DFHBMEOF", "X'80'"}, {"DFHBMCUR", "X'02'"}, {"DFHBMDET", "X'FF'"}, {"DFHSA", "X'28'"},
    {"DFHCOLOR", "X'42'"}, {"DFHPS", "X'43'"},    {"DFHHLT", "X'41'"},   {"DFH3270", "X'C0'"},
    {"DFHVAL", "X'C1'"},   {"DFHOUTLN", "X'C2'"}, {"DFHBKTRN", "X'46'"}, {"DFHALL", "X'00'"},
    {"DFHERROR", "X'3F'"}, {"DFHDFT", "X'FF'"},   {"DFHDFCOL", "X'00'"}, {"DFHBLUE", "C'1'"},
    {"DFHRED", "C'2'"},    {"DFHPINK", "C'3'"},   {"DFHGREEN", "C'4'"},  {"DFHTURQ", "C'5'"},
    {"DFHYELLO", "C'6'"},  {"DFHNEUTR", "C'7'"},  {"DFHBASE", "X'00'"},  {"DFHDFHI", "X'00'"},
    {"DFHBLINK", "C'1'"},  {"DFHREVRS", "C'2'"},  {"DFHUNDLN", "C'4'"},  {"DFHMFIL", "X'04'"},
    {"DFHMENT", "X'02'"},  {"DFHMFE", "X'06'"},   {"DFHMT", "X'01'"},    {"DFHMFT", "X'05'"},
    {"DFHMET", "X'03'"},   {"DFHUNNOD", "C'('"},  {"DFHUNIMD", "C'I'"},  {"DFHUNNUM", "C'J'"},
    {"DFHUNNUB", "C'Q'"},  {"DFHUNINT", "C'R'"},  {"DFHUNNON", "C')'"},  {"DFHPROTI", "C'Y'"},
    {"DFHPROTN", "C'%'"},  {"DFHMFET", "X'07'"},  {"DFHDFFR", "X'00'"},  {"DFHUNDER", "X'01'"},
    {"DFHRIGHT", "X'02'"}, {"DFHOVER", "X'04'"},  {"DFHLEFT", "X'08'"},  {"DFHBOX", "X'0F'"},
    {"DFHSOSI", "X'01'"},  {"DFHTRANS", "C'0'"},  {"DFHOPAQ", "X'FF'"},
}};

} // namespace

// Output is not cleared here, so a second call on the same object would add the statements again
// and return both sets.
std::string DFHBMSCA::interpret()
{
    // The size 67 has to follow the number of rows, as missing rows would reach this loop as null
    // pointers. Several names share a value, such as X'FF' for DFHBMDET, DFHDFT and DFHOPAQ, so a
    // value does not identify a name. C'&&' is doubled because the assembler reads a single
    // ampersand as the start of a variable symbol.
    for (const auto& [name, term] : Constants)
        addInstruction(name, "EQU", term);
    return Output;
}

} // namespace tavix::preprocessor
