#pragma once
// Filing finished statements into the module: the current section, or the statements waiting
// for the first section; and what the end of input does with what is still waiting.
namespace tavix::assembler {

class Instruction;
class Module;
class Section;

// Files a statement whose line has ended (after its own rule's actions): TITLE, PRINT and
// SPACE are dropped; otherwise the statement goes into the current section, behind any
// statements that waited for one, or waits itself while no section is current. Its name
// becomes a label (not for AMODE and RMODE; the first definition of a name stays, and an
// ordinary symbol defined again is an error), and it joins the module's statement list.
// With the debug flag a progress line is printed. An LTORG in a section is followed there
// (and in the statement list) by the pending literals.
void placeStatement(Module& module, Instruction* statement);

// End of input: statements still waiting go into a control section named after the module;
// pending literals that no control section was known for take the first control section
// (an error is recorded on a literal when the source has none).
void finishModule(Module& module);

// Puts a statement into a section: section name set, appended to its current location counter.
void addToSection(Section& section, Instruction* statement);

} // namespace tavix::assembler
