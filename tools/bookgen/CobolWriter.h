#pragma once
// Writes the analysed DSECTs of topModule as a COBOL copybook of 72-column
// lines: a level-01 record per DSECT, an elementary item per DS statement,
// -ORG groups around ORG targets and -RED groups that redefine them.
// Names are taken as written, assembler characters (@ # $) included.
// Limits: no piece is written past column 72. A name or clause longer than 65
// characters, a DSECT name longer than 61, or a level deeper than 32 (its number
// would pass column 72) stops the conversion with an error line and
// BOOKGEN_FAILURE. The ORG groups are not limited in number.
#include "AsmRecords.h"

// Where copybooks go. One instance lives for the whole run: next (the index of
// the next -o name) is never reset.
struct CopybookOutputs {
    const char* const* names = nullptr;  // the -o names in command-line order
    int count = 0;
    int next = 0;
    bool displayMode = false;  // also write every line on standard output
};

// The copybook name for an input path: the next -o name when one is left
// (consuming it), else the path with its last "." part replaced by ".cpy".
std::string copybookName(const char* inputPath, CopybookOutputs& outputs);

// Creates the copybook of topModule (committed whole: a temporary file beside
// it takes its place once complete), converts every DSECT and prints
// "output filename = %s". Returns 0, or BOOKGEN_FAILURE after the error line
// (the copybook would be the input, copybook not created or not written, a
// name or level that no line can hold).
int convertMacro(const char* inputPath, CopybookOutputs& outputs);

// Releases the input's records and resets the per-input state of topModule and the writer.
void tidyModule();
