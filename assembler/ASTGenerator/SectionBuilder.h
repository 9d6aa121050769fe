#pragma once
// Section statements (CSECT, DSECT, START, COM, LOCTR, END, LTORG): the switch of the current
// section or location counter that each makes, and the statement it builds. These run when
// the statement's rule is reduced, before the statement is filed.
#include "assembler/AST/NodeContainers.h"

namespace tavix::assembler {

class ASMNode;
class Instruction;
class Module;
class Section;
class Token;
class Word;

// Named: the section of that name (else a new control section) becomes current and is
// recorded as the unnamed control section when none is. Unnamed: the unnamed control
// section is resumed (a control section named after the module when none is recorded) and
// the statement is named after it.
Instruction* buildCsectStatement(Module& module, Word* name, Token* opcode);
// Named: the section of that name, else a new dummy section, becomes current. Unnamed: as
// an unnamed CSECT.
Instruction* buildDsectStatement(Module& module, Word* name, Token* opcode);
// Named: as a named CSECT. Unnamed with an operand: the section named after the module (a
// new control section when there is none) becomes current and is recorded. Unnamed without
// operand: as an unnamed CSECT.
Instruction* buildStartStatement(Module& module, Word* name, Token* opcode, OperandVec* operands);
// The common section "!" + name (just "!" unnamed), else a new common section, becomes current.
Instruction* buildComStatement(Module& module, Word* name, Token* opcode);
// The named location counter of the current section becomes current. Null when no section
// is current (the statement is refused).
Instruction* buildLoctrStatement(Module& module, Word* name, Token* opcode);
// After END the unnamed control section is current again (none when none was recorded).
Instruction* buildEndStatement(Module& module, Word* name, Token* opcode, OperandVec* operands);
// The LTORG statement; its pool is placed behind it (placeStatement). Null when literals are
// pending and no section is current (the statement is refused).
Instruction* buildLtorgStatement(Module& module, Word* name, Token* opcode);

// The control section named after the module, created and inserted when there is none.
// When a section of another kind already has that name, an error is recorded on `at` and
// that section is returned, so that no statement is lost.
Section* moduleNamedControlSection(Module& module, const ASMNode* at);

} // namespace tavix::assembler
