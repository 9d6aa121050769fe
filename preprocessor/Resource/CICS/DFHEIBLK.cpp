#include "preprocessor/Resource/CICS/DFHEIBLK.h"

#include <array>

namespace tavix::preprocessor {

namespace {

struct Row {
    const char* name;
    const char* opcode;
    const char* operand;
};

// The block's fields are contiguous; EIBLENG is 85.
constexpr std::array<Row, 34> Layout{{
    {"DFHEIBLK", "DSECT", ""},   {"", "USING", "*,DFHEIBR"},  {"EIBTIME", "DS", "PL4"},
    {"EIBDATE", "DS", "PL4"},    {"EIBTRNID", "DS", "CL4"},   {"EIBTASKN", "DS", "PL4"},
    {"EIBTRMID", "DS", "CL4"},   {"EIBRSVD1", "DS", "H"},     {"EIBCPOSN", "DS", "H"},
    {"EIBCALEN", "DS", "H"},     {"EIBAID", "DS", "CL1"},     {"EIBFN", "DS", "CL2"},
    {"EIBRCODE", "DS", "CL6"},   {"EIBDS", "DS", "CL8"},      {"EIBREQID", "DS", "CL8"},
    {"EIBRSRCE", "DS", "CL8"},   {"EIBSYNC", "DS", "C"},      {"EIBFREE", "DS", "C"},
    {"EIBRECV", "DS", "C"},      {"EIBSEND", "DS", "C"},      {"EIBATT", "DS", "C"},
    {"EIBEOC", "DS", "C"},       {"EIBFMH", "DS", "C"},       {"EIBCOMPL", "DS", "C"},
    {"EIBSIG", "DS", "C"},       {"EIBCONF", "DS", "C"},      {"EIBERR", "DS", "C"},
    {"EIBERRCD", "DS", "CL4"},   {"EIBSYNRB", "DS", "C"},     {"EIBNODAT", "DS", "C"},
    {"EIBRESP", "DS", "F"},      {"EIBRESP2", "DS", "F"},     {"EIBRLDBK", "DS", "C"},
    {"EIBLENG", "EQU", "*-EIBTIME"},
}};

} // namespace

std::string DFHEIBLK::interpret()
{
    for (const Row& row : Layout)
        addInstruction(row.name, row.opcode, row.operand);
    return Output;
}

} // namespace tavix::preprocessor
