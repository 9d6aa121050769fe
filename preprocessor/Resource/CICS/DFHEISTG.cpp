/*
 * Lays out the dynamic storage that DFHEIENT obtains and addresses. &DFHESTG, set after the last
 * field, makes later calls write nothing; DFHEIEND later marks the end of the section.
 */
#include "preprocessor/Resource/CICS/DFHEISTG.h"

#include <utility>

#include "preprocessor/Resource/GlobalFlag.h"

namespace tavix::preprocessor {

namespace {

// The storage's fields: name and DS operand.
const std::pair<const char*, const char*> StorageFields[] = {
    {"DFHEISA", "18F"}, {"DFHEILWS", "F"}, {"DFHEINAB", "F"}, {"DFHEIRS0", "F"}, {"DFHEIR13", "F"},
    {"DFHEIRS1", "F"},  {"DFHEIBP", "F"},  {"DFHEICAP", "F"}, {"DFHEIV00", "H"}, {"DFHEIRS2", "H"},
    {"DFHEIPL", "13F"}, {"", "51F"},       {"DFHEIRS3", "F"}, {"DFHEIRS4", "F"}, {"DFHEITP1", "F"},
    {"DFHEITP2", "F"},  {"DFHEITP3", "F"}, {"DFHEITP4", "F"}, {"DFHEIUSR", "0D"},
};

} // namespace

DFHEISTG::DFHEISTG(MCallInstruction* call) : SystemMacro("DFHEISTG", call) {}

void DFHEISTG::initLocalVars() {}

void DFHEISTG::resolveOperand()
{
    resolveOperands({{"&PARML", &kPARML}, {"&DSECT", &kDSECT}}, MaxPositional);
}

void DFHEISTG::loadGBLVars()
{
    for (const char* name : {"&DFHEIDL", "&DFHEILE", "&DFHESTG", "&DFHPRML"})
        addGlobalDataDecl(DATA_DECL_B, name, 1);
}

void DFHEISTG::createInstructions(Interpreter* /*ip*/)
{
    if (globalFlag("&DFHESTG"))
        return;
    if (globalFlag("&DFHEILE")) {
        printMNOTE("&DFHEILE CANNOT BE TRUE");
        return;
    }
    if (kPARML != "NO")
        setGlobalDataDecl(DATA_DECL_B, "&DFHPRML", 1, "1");
    // With DSECT=NO the fields go into whatever section is current, without a USING.
    if (kDSECT != "NO") {
        addInstruction("DFHEISTG", "DSECT", "");
        addInstruction("", "USING", "*,DFHEIPLR");
    }
    // DFHEIBP and DFHEICAP must stay adjacent: DFHEIENT fills both with one MVC. The unnamed 51F
    // extends the 13F of DFHEIPL to 64 fullwords, and DFHEIUSR falls at offset 384, already on a
    // doubleword boundary.
    for (const auto& [name, operand] : StorageFields)
        addDataInstruction(name, "DS", operand);
    setGlobalDataDecl(DATA_DECL_B, "&DFHESTG", 1, "1");
}

} // namespace tavix::preprocessor
