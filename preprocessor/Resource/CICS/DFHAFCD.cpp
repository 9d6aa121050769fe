/*
 * Generates the statements of a DFHAFCD macro call from fixed tables instead of macro source.
 * Defaults are set on construction, and resolveOperand puts the operands of the call over them.
 * createInstructions then tests the type and the global &DFHAFCD, so operands and globals must be
 * in place before it runs. That global is shared between calls and keeps the layout from being
 * generated twice.
 */
#include "preprocessor/Resource/CICS/DFHAFCD.h"

#include "preprocessor/Interpreter/Interpreter.h"
#include "preprocessor/Resource/GlobalFlag.h"
#include "preprocessor/Resource/StatementRows.h"

namespace tavix::preprocessor {

namespace {

// The flag is true on DC and DS rows and false on DSECT and EQU rows. Row order is the storage
// layout: 4+1+1+2+4+4 bytes make AFPFXLEN 16, and its "*" is right only directly after the prefix.
const StatementRow ControlBlockPrefix[] = {
    {"DFHAFCB", "DSECT", "", false},  {"AFIDENT", "DC", "C'AFCX'", true}, {"AFVER", "DS", "B", true},
    {"AFVER1", "EQU", "X'01'", false}, {"AFVER2", "EQU", "X'02'", false}, {"AFSVCNO", "DS", "B", true},
    {"AFLENG", "DS", "H", true},       {"AFCSA", "DS", "A", true},        {"AFAICB", "DS", "A", true},
    {"AFPFXEND", "DS", "0F", true},    {"AFPFXLEN", "EQU", "*-DFHAFCB", false},
    {"AFLSTBEG", "DS", "0F", true},
};

// The address words after AFLSTBEG; "" is an unnamed word.
const char* const AddressWords[] = {
    "AFPFF",    "AFCHAIN",  "AFSRB",   "AFHPSRB", "AFIRSVC",  "AFIRSUDB", "AFMON",    "AFMONCB", "AFSEC",
    "",         "AF7770",   "",        "AFDEQ",   "AFDEQCB",  "AFPXT",    "AFPXTXA",  "AFSKP",   "",
    "AFPSS",    "AFPSSCB",  "AFSDU",   "",        "AFXRF",    "",         "AFINIT",   "",        "AFINH",
    "",         "AFLODR",   "AFLODRCB", "AFMFI",  "AFMFICB",  "AFSMR",    "",         "AFAPR",   "",
    "AFDSP",    "AFDSPTB",  "AFDTSVC", "AFDTRGNP", "AFXCINIT", "AFXCG",   "AFXCSDMP", "",        "AFKESVC",
    "",         "AFDUSVC",  "",        "AFDMSVC", "AFCBDMAN", "AFRXSVC",  "AFRXANCR",
};

// AFDWDLEN must come first, right after the address words: 52 words of 4 bytes make 208. The
// AFTSTART section takes 2+1+1+4+4 = 12 bytes, so AFCBLEN is 12+16+208 = 236.
const StatementRow ControlBlockSuffix[] = {
    {"AFDWDLEN", "EQU", "*-AFLSTBEG", false},
    {"AFEND", "DS", "0F", true},
    {"AFTSTART", "DSECT", "", false},
    {"AFTLENG", "DS", "H", true},
    {"AFTFLG1", "DS", "B", true},
    {"AFTQR", "EQU", "X'80'", false},
    {"AFTEXCI", "EQU", "X'40'", false},
    {"AFTESSEN", "EQU", "X'01'", false},
    {"", "DS", "B", true},
    {"AFTAFCS", "DS", "A", true},
    {"AFTKTCB", "DS", "A", true},
    {"AFTEND", "DS", "0H", true},
    {"AFCBLEN", "EQU", "*-AFTSTART+AFPFXLEN+AFDWDLEN", false},
};

} // namespace

DFHAFCD::DFHAFCD(MCallInstruction* call) : SystemMacro("DFHAFCD", call)
{
    initLocalVars();
}

void DFHAFCD::initLocalVars()
{
    // These values stand for operands the call leaves out; a call without &TYPE therefore passes
    // the DSECT test in createInstructions.
    kTYPE = "DSECT";
    kCB = "AFCB";
    kREG = "R15";
    kADDR.clear();
    kPARENT = "NO";
    kDUMMY.clear();
}

void DFHAFCD::resolveOperand()
{
    resolveOperands({{"&TYPE", &kTYPE},
                     {"&CB", &kCB},
                     {"&REG", &kREG},
                     {"&ADDR", &kADDR},
                     {"&PARENT", &kPARENT},
                     {"&DUMMY", &kDUMMY}},
                    MaxPositional);
}

void DFHAFCD::loadGBLVars()
{
    addGlobalDataDecl(DATA_DECL_B, "&DFHAFCD", 1);
    addGlobalDataDecl(DATA_DECL_B, "&MVS", 1);
}

void DFHAFCD::createInstructions(Interpreter* ip)
{
    // DFHSYS runs on each call, even one that adds no layout.
    Output += ip->runMacroCall("", "DFHSYS", "");
    // Returns before the global is set, so a later call with the right type still gets the layout.
    if (kTYPE != "DSECT") {
        printMNOTE("&TYPE IS NOT DSECT");
        return;
    }
    if (globalFlag("&DFHAFCD"))
        return;
    addStatementRows(*this, ControlBlockPrefix);
    // An empty name still reserves its four bytes; leaving it out would shift the words after it.
    for (const char* name : AddressWords)
        addDataInstruction(name, "DS", "A");
    addStatementRows(*this, ControlBlockSuffix);
    // Set last, once all rows are added; later calls stop at the test above.
    setGlobalDataDecl(DATA_DECL_B, "&DFHAFCD", 1, "1");
}

} // namespace tavix::preprocessor
