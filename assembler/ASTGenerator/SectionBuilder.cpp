/*
 * Switches the module's current section or location counter for section statements and returns the
 * node to be filed afterwards. The switch comes first, so placeStatement files the statement into
 * the section it has just selected. Named forms look their section up and insert a new one when it
 * is absent; an unnamed CSECT, DSECT or START without operand goes through
 * resumeUnnamedControlSection. A clash of section kinds is recorded as an error, yet the section
 * found is still used.
 */
#include "assembler/ASTGenerator/SectionBuilder.h"

#include <string>

#include "assembler/AST/Instruction.h"
#include "assembler/AST/Module.h"
#include "assembler/AST/Section.h"
#include "assembler/AST/Token.h"
#include "assembler/AST/Word.h"
#include "assembler/ASTGenerator/StatementBuilder.h"
#include "error/TavixErrorHandler.h"

namespace tavix::assembler {

namespace {

const char* kindText(SectionType type)
{
    switch (type) {
    case SECTION_CONTROL: return "CONTROL SECTION";
    case SECTION_DUMMY: return "DUMMY SECTION";
    default: return "COMMON SECTION";
    }
}

// Text for a clash of kinds: if WORK began as a dummy section and is then named on a CSECT, the
// result is "WORK IS ALREADY A DUMMY SECTION".
std::string alreadyDefined(const Section& section)
{
    return section.getSectionName() + " IS ALREADY A " + kindText(section.getSectionType());
}

// The section of that name; a new one of `type` when there is none. A section of another
// kind is kept (so nothing is lost), with an error recorded on `at`.
Section* findOrCreateSection(Module& module, const std::string& name, SectionType type, const ASMNode* at)
{
    if (Section* found = module.findSectionByName(name)) {
        if (found->getSectionType() != type) {
            TavixErrorHandler::getErrorHandler()->pushError(CODEGEN_SYMBOL_DUPLICATED, at, alreadyDefined(*found));
        }
        return found;
    }
    auto* section = new Section(name, type);
    module.insertSection(section);
    return section;
}

// After a clash of kinds the section passed in may be a dummy or common one. It still becomes
// current, but it is not recorded, so a later unnamed CSECT does not resume it as the control
// section.
Section* makeCurrentControlSection(Module& module, Section* section)
{
    module.setCurrentSection(section);
    if (section->getSectionType() == SECTION_CONTROL) {
        module.setUnnamedControlSection(section);
    }
    return section;
}

Section* resumeUnnamedControlSection(Module& module, const ASMNode* at)
{
    Section* section = module.getUnnamedControlSection();
    // moduleNamedControlSection only finds or inserts the section; making it current and recording
    // it is left to the call below.
    if (section == nullptr) {
        section = moduleNamedControlSection(module, at);
    }
    return makeCurrentControlSection(module, section);
}

Instruction* buildUnnamedSectionStatement(Module& module, Token* opcode, InstructionType type)
{
    const Section* section = resumeUnnamedControlSection(module, opcode);
    return makeSectionNamedStatement(section->getSectionName(), opcode, type);
}

} // namespace

// Leaves the current and the recorded section alone, which lets finishModule use the result purely
// as a target for waiting statements.
Section* moduleNamedControlSection(Module& module, const ASMNode* at)
{
    const std::string name = module.getModuleName();
    if (Section* found = module.findSectionByName(name)) {
        if (found->getSectionType() != SECTION_CONTROL) {
            TavixErrorHandler::getErrorHandler()->pushError(CODEGEN_UNNAMED_SECTION, at, alreadyDefined(*found));
        }
        return found;
    }
    auto* section = new Section(name, SECTION_CONTROL);
    module.insertSection(section);
    return section;
}

Instruction* buildCsectStatement(Module& module, Word* name, Token* opcode)
{
    if (name == nullptr) {
        return buildUnnamedSectionStatement(module, opcode, I_INSTR_CSECT);
    }
    makeCurrentControlSection(module, findOrCreateSection(module, name->getString(), SECTION_CONTROL, opcode));
    return makeAssemblerStatement(name, opcode, I_INSTR_CSECT, nullptr);
}

Instruction* buildDsectStatement(Module& module, Word* name, Token* opcode)
{
    if (name == nullptr) {
        return buildUnnamedSectionStatement(module, opcode, I_INSTR_DSECT);
    }
    module.setCurrentSection(findOrCreateSection(module, name->getString(), SECTION_DUMMY, opcode));
    return makeAssemblerStatement(name, opcode, I_INSTR_DSECT, nullptr);
}

Instruction* buildStartStatement(Module& module, Word* name, Token* opcode, OperandVec* operands)
{
    if (name != nullptr) {
        makeCurrentControlSection(module, findOrCreateSection(module, name->getString(), SECTION_CONTROL, opcode));
        return makeAssemblerStatement(name, opcode, I_INSTR_START, operands);
    }
    if (operands == nullptr) {
        return buildUnnamedSectionStatement(module, opcode, I_INSTR_START);
    }
    // Looks up the module's name even when another unnamed control section is already recorded,
    // and the statement keeps a null name, unlike the form without operand.
    makeCurrentControlSection(module, findOrCreateSection(module, module.getModuleName(), SECTION_CONTROL, opcode));
    return makeAssemblerStatement(nullptr, opcode, I_INSTR_START, operands);
}

Instruction* buildComStatement(Module& module, Word* name, Token* opcode)
{
    // The "!" keeps common sections apart from control and dummy sections of the same name: COM
    // named AREA looks up "!AREA", so a CSECT named AREA does not clash. The statement itself
    // keeps the name as written.
    const std::string sectionName = "!" + (name != nullptr ? name->getString() : std::string());
    module.setCurrentSection(findOrCreateSection(module, sectionName, SECTION_COMMON, opcode));
    return makeAssemblerStatement(name, opcode, I_INSTR_COM, nullptr);
}

Instruction* buildLoctrStatement(Module& module, Word* name, Token* opcode)
{
    Section* current = module.getCurrentSection();
    // A location counter belongs to a section, so without a current one the function returns
    // before it changes the module or makes a node.
    if (current == nullptr) {
        return nullptr;
    }
    module.addAndGetLOCTR(current, name->getString());
    return makeAssemblerStatement(name, opcode, I_INSTR_LOCTR, nullptr);
}

Instruction* buildEndStatement(Module& module, Word* name, Token* opcode, OperandVec* operands)
{
    Instruction* statement = makeAssemblerStatement(name, opcode, I_INSTR_END, operands);
    // END is filed after this switch, so it lands in the unnamed control section even when a dummy
    // section was current. When none is recorded, the current section becomes null and END waits
    // for finishModule.
    module.setCurrentSection(module.getUnnamedControlSection());
    return statement;
}

Instruction* buildLtorgStatement(Module& module, Word* name, Token* opcode)
{
    // With no literals pending, an LTORG may wait for a section like other statements, since there
    // is no pool to place behind it.
    if (!module.isLiteralTranslated() && module.getCurrentSection() == nullptr) {
        return nullptr;
    }
    return makeAssemblerStatement(name, opcode, I_INSTR_LTORG, nullptr);
}

} // namespace tavix::assembler
