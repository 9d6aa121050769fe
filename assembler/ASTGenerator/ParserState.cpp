/*
 * Defines the shared state of the rule actions and its reset; reset repeats the initial values
 * below, so a new or changed variable must be updated in both places.
 */
#include "assembler/ASTGenerator/ParserState.h"

namespace tavix::assembler::parser_state {

std::unique_ptr<InstructionList> tempList;
InstructionType currentInstructionType = I_INSTR_NULL;
int currentInstructionSize = 0;
DataType currentDataTypeEnum = I_TYPE_NONE;
LengthModifierType currentModifierTypeEnum = I_LENGTH_NONE;

void reset()
{
    tempList.reset();
    currentInstructionType = I_INSTR_NULL;
    currentInstructionSize = 0;
    currentDataTypeEnum = I_TYPE_NONE;
    currentModifierTypeEnum = I_LENGTH_NONE;
}

} // namespace tavix::assembler::parser_state
