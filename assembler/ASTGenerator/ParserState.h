#pragma once
// State shared by the grammar's rule actions: one set per process. createAst resets it, so
// every source starts from the same state.
#include <memory>

#include "assembler/AST/NodeContainers.h"
#include "common/CommDef.h"

namespace tavix::assembler::parser_state {

// Statements read while no section is current, in source order; null when none waits.
extern std::unique_ptr<InstructionList> tempList;
// Kind and length in bytes of the machine statement being read.
extern InstructionType currentInstructionType;
extern int currentInstructionSize;
// Constant type and length-modifier kind of the data-constant operand being read.
extern DataType currentDataTypeEnum;
extern LengthModifierType currentModifierTypeEnum;

// Back to the program-start values (no statement waiting).
void reset();

} // namespace tavix::assembler::parser_state
