#include "assembler/ASTGenerator/StatementPlacement.h"

#include <iostream>
#include <memory>
#include <string>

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

// Statements whose name is a section or location counter: naming one again resumes it.
bool namesSection(InstructionType type)
{
    return type == I_INSTR_CSECT || type == I_INSTR_DSECT || type == I_INSTR_START || type == I_INSTR_COM ||
           type == I_INSTR_LOCTR;
}

// A name given again legally: a section or location counter resumed, or a USING's
// qualifier (not an ordinary symbol).
bool isLegalRepeat(const Instruction& first, const Instruction& again)
{
    const InstructionType firstType = first.getInstructionType();
    const InstructionType againType = again.getInstructionType();
    if (firstType == I_INSTR_USING || againType == I_INSTR_USING) {
        return true;
    }
    return namesSection(firstType) && namesSection(againType);
}

// The statement's name becomes a label; an ordinary symbol defined before keeps its first
// definition, and the second is an error naming the line of the first.
void defineLabel(Module& module, Instruction* statement)
{
    const Instruction* first = module.insertLabel(statement->getNameString(), statement);
    if (first == nullptr || first == statement || isLegalRepeat(*first, *statement)) {
        return;
    }
    TavixErrorHandler::getErrorHandler()->pushError(
        CODEGEN_SYMBOL_DUPLICATED, statement,
        statement->getNameString() + ", FIRST DEFINED ON LINE " + std::to_string(first->getLineNo()));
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
        defineLabel(module, statement);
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
