#pragma once
// The record lists that the code generator fills and the object writer reads: one list
// per record kind, each in the order the records were added.
#include <vector>

#include "assembler/Codegen/Record.h"

namespace tavix::assembler {

struct ObjectRecordLists {
    std::vector<ProgramSizeRecord*> programSizeRecordVector;     // one per control section
    std::vector<ProgramOptionRecord*> programOptionRecordVector; // one per assembly
    std::vector<ProgramPathRecord*> programPathRecordVector;     // source path pieces, in order
    std::vector<EntryRecord*> entryRecordVector;
    std::vector<LabelRecord*> labelRecordVector;
    std::vector<RelocateSymbolRecord*> relocateSymbolRecordVector;
    std::vector<ExternalSymbolRecord*> externalSymbolRecordVector;
    std::vector<InternalSymbolRecord*> internalSymbolRecordVector;
    std::vector<ProgramDebugRecord*> debugRecordVector;
    std::vector<TextRecord*> textRecordVector;
};

} // namespace tavix::assembler
