/*
 * Turns a fixed table of key names and character terms into EQU statements, added to the
 * copybook's output in table order.
 */
#include "preprocessor/Resource/CICS/DFHAID.h"

#include <array>
#include <utility>

namespace tavix::preprocessor {

namespace {

// Name and character term of each key; every one is an EQU.
constexpr std::array<std::pair<const char*, const char*>, 36> Keys{{
    {"DFHNULL", "C' '"},  {"DFHENTER", "C''''"}, {"DFHCLEAR", "C'_'"}, {"DFHCLRP", "C'|'"},
    {"DFHPEN", "C'='"},   {"DFHOPID", "C'W'"},   {"DFHMSRE", "C'X'"},  {"DFHSTRF", "C'h'"},
    {"DFHTRIG", "C'\"'"}, {"DFHPA1", "C'%'"},    {"DFHPA2", "C'>'"},   {"DFHPA3", "C','"},
    {"DFHPF1", "C'1'"},   {"DFHPF2", "C'2'"},    {"DFHPF3", "C'3'"},   {"DFHPF4", "C'4'"},
    {"DFHPF5", "C'5'"},   {"DFHPF6", "C'6'"},    {"DFHPF7", "C'7'"},   {"DFHPF8", "C'8'"},
    {"DFHPF9", "C'9'"},   {"DFHPF10", "C':'"},   {"DFHPF11", "C'#'"},  {"DFHPF12", "C'@'"},
    {"DFHPF13", "C'A'"},  {"DFHPF14", "C'B'"},   {"DFHPF15", "C'C'"},  {"DFHPF16", "C'D'"},
    {"DFHPF17", "C'E'"},  {"DFHPF18", "C'F'"},   {"DFHPF19", "C'G'"},  {"DFHPF20", "C'H'"},
    {"DFHPF21", "C'I'"},  {"DFHPF22", "C'\\'"},  {"DFHPF23", "C'.'"},  {"DFHPF24", "C'<'"},
}};

} // namespace

std::string DFHAID::interpret()
{
    // The array size is part of its type: a row beyond 36 does not compile, and a missing one
    // would leave null pointers for this loop. In the table, C'''' is the assembler's way to write
    // one apostrophe, while the double backslash is a C++ escape for a single one.
    for (const auto& [name, term] : Keys)
        addInstruction(name, "EQU", term);
    return Output;
}

} // namespace tavix::preprocessor
