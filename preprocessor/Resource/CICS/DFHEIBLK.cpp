/*
 * Keeps the interface block's layout in one table that serves two writers: interpret() turns it
 * into copybook text, and fields() lends it to DFHEIENT, which writes the same block inline. A
 * change to the table therefore changes both.
 */
#include "preprocessor/Resource/CICS/DFHEIBLK.h"

namespace tavix::preprocessor {

namespace {

// The block's fields are contiguous; EIBLENG is 85.
constexpr DFHEIBLK::Field Fields[] = {
    {"EIBTIME", "PL4"},  {"EIBDATE", "PL4"},  {"EIBTRNID", "CL4"}, {"EIBTASKN", "PL4"}, {"EIBTRMID", "CL4"},
    {"EIBRSVD1", "H"},   {"EIBCPOSN", "H"},   {"EIBCALEN", "H"},   {"EIBAID", "CL1"},   {"EIBFN", "CL2"},
    {"EIBRCODE", "CL6"}, {"EIBDS", "CL8"},    {"EIBREQID", "CL8"}, {"EIBRSRCE", "CL8"}, {"EIBSYNC", "C"},
    {"EIBFREE", "C"},    {"EIBRECV", "C"},    {"EIBSEND", "C"},    {"EIBATT", "C"},     {"EIBEOC", "C"},
    {"EIBFMH", "C"},     {"EIBCOMPL", "C"},   {"EIBSIG", "C"},     {"EIBCONF", "C"},    {"EIBERR", "C"},
    {"EIBERRCD", "CL4"}, {"EIBSYNRB", "C"},   {"EIBNODAT", "C"},   {"EIBRESP", "F"},    {"EIBRESP2", "F"},
    {"EIBRLDBK", "C"},
};

} // namespace

std::span<const DFHEIBLK::Field> DFHEIBLK::fields()
{
    return Fields;
}

std::string DFHEIBLK::interpret()
{
    addInstruction("DFHEIBLK", "DSECT", "");
    addInstruction("", "USING", "*,DFHEIBR");
    // Table order fixes the offsets. The fields before EIBRESP take 76 bytes, a multiple of 4, so
    // its fullword alignment adds no gap; the last field ends at 85.
    for (const Field& field : Fields)
        addInstruction(field.name, "DS", field.operand);
    // Must follow the last field, since * is the location counter at this point.
    addInstruction("EIBLENG", "EQU", "*-EIBTIME");
    return Output;
}

} // namespace tavix::preprocessor
