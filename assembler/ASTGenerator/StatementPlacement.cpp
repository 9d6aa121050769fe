#include "assembler/ASTGenerator/StatementPlacement.h"

#include <iostream>
#include <memory>

#include "assembler/AST/Instruction.h"
#include "assembler/AST/Module.h"
#include "assembler/AST/Section.h"
#include "assembler/ASTGenerator/ParserState.h"
#include "assembler/ASTGenerator/SectionBuilder.h"
#include "error/TavixErrorHandler.h"

namespace tavix::assembler {

namespace {

bool isDropped(InstructionType type)
{
    return type == I_INSTR_TITLE || type == I_INSTR_PRINT || type == I_INSTR_SPACE;
}

bool definesLabel(InstructionType type)
{
    return type != I_INSTR_AMODE && type != I_INSTR_RMODE;
}

void printProgress(const Module& module, const Instruction& statement)
{
    if (module.getDebugFlag()) {
        std::cout << "+ parsing .asmi source line: " << statement.getLineNo() << " (" << statement.getSectionName()
                  << ": " << statement.getOpcodeString() << ")" << std::endl;
    }
}

void moveWaitingStatements(Section& section)
{
    if (parser_state::tempList) {
        for (Instruction* waiting : *parser_state::tempList) {
            addToSection(section, waiting);
        }
        parser_state::tempList.reset();
    }
}

// Literals made before any control section was known get the section that their pool
// belongs to now; without any control section they cannot be placed.
void assignLiteralSections(Module& module, Section* endOfInputSection)
{
    Section* owner = module.getUnnamedControlSection();
    if (owner == nullptr && endOfInputSection != nullptr && endOfInputSection->getSectionType() == SECTION_CONTROL) {
        owner = endOfInputSection;
    }
    for (Instruction* literal : module.getLiteralList()) {
        if (!literal->getSectionName().empty()) {
            continue;
        }
        if (owner != nullptr) {
            literal->setSectionNameNumber(owner->getSectionNameNumber());
        } else {
            TavixErrorHandler::getErrorHandler()->pushError(
                CODEGEN_UNNAMED_SECTION, literal, "NO CONTROL SECTION FOR LITERAL " + literal->getNameString());
        }
    }
}

// An LTORG placed in a section takes the pending literals right behind it.
void placeLiteralPool(Module& module, Section* section)
{
    if (section == nullptr) {
        return;
    }
    for (Instruction* literal : module.getLiteralList()) {
        addToSection(*section, literal);
        module.addInstruction(literal);
    }
    module.clearLiteralList();
}

} // namespace

void addToSection(Section& section, Instruction* statement)
{
    statement->setSectionNameNumber(section.getSectionNameNumber());
    section.addInstruction(statement);
}

void placeStatement(Module& module, Instruction* statement)
{
    const InstructionType type = statement->getInstructionType();
    if (isDropped(type)) {
        printProgress(module, *statement);
        return;
    }
    if (Section* current = module.getCurrentSection()) {
        moveWaitingStatements(*current);
        addToSection(*current, statement);
    } else {
        if (!parser_state::tempList) {
            parser_state::tempList = std::make_unique<InstructionList>();
        }
        parser_state::tempList->push_back(statement);
    }
    if (definesLabel(type)) {
        module.insertLabel(statement->getNameString(), statement);
    }
    module.addInstruction(statement);
    printProgress(module, *statement);
    if (type == I_INSTR_LTORG) {
        placeLiteralPool(module, module.getCurrentSection());
    }
}

void finishModule(Module& module)
{
    Section* endOfInputSection = nullptr;
    if (parser_state::tempList && !parser_state::tempList->empty()) {
        Section* target = module.getCurrentSection();
        if (target == nullptr) {
            endOfInputSection = moduleNamedControlSection(module, parser_state::tempList->front());
            target = endOfInputSection;
        }
        moveWaitingStatements(*target);
    }
    parser_state::tempList.reset();
    assignLiteralSections(module, endOfInputSection);
}

} // namespace tavix::assembler
