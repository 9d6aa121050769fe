/*
 * Keeps the program's name tables, pending literals and USING stack. Sections, labels, qualifiers
 * and literals are indexed by name, where the first entry wins and an unknown name gives null. The
 * module deletes its sections and USING tables, but only points to statements. Literals gather
 * through addLiteral until clearLiteralList closes their pool.
 */
#include "assembler/AST/Module.h"

#include <iostream>
#include <utility>

#include "assembler/AST/Instruction.h"
#include "assembler/AST/LOCTR.h"
#include "assembler/AST/Section.h"
#include "assembler/AST/SectionBaseRegInfo.h"

namespace tavix::assembler {

Module::Module(std::string inputFileName) : inputFileName(std::move(inputFileName)) {
    // The stack starts with one table and popBaseRegisterMap keeps it, so getBaseRegisters always
    // has a top to return.
    sectionBaseRegisterVector.push_back(new SectionBaseRegInfo());
}

Module::~Module() {
    for (SectionBaseRegInfo* table : sectionBaseRegisterVector) {
        delete table;
    }
}

std::string Module::getModuleName() const {
    const size_t slash = inputFileName.find_last_of('/');
    std::string baseName = slash == std::string::npos ? inputFileName : inputFileName.substr(slash + 1);
    // Searched after the directory is cut off, so a period in a directory name does not count;
    // PGM1.v2.asmi gives PGM1.v2.
    const size_t period = baseName.find_last_of('.');
    if (period != std::string::npos) {
        baseName.erase(period);
    }
    return baseName;
}

void Module::insertSection(Section* section) {
    if (section == nullptr) {
        return;
    }
    // The set keeps a section passed twice from getting two unique_ptrs, which would delete it
    // twice.
    if (ownedSectionSet.insert(section).second) {
        ownedSections.emplace_back(section);
    }
    // A second section with a known name is owned but neither listed nor found by name.
    if (sectionIndex.emplace(section->getSectionName(), section).second) {
        sectionList.push_back(section);
    }
}

Section* Module::findSectionByName(const std::string& name) const {
    const auto it = sectionIndex.find(name);
    return it != sectionIndex.end() ? it->second : nullptr;
}

Instruction* Module::insertLabel(const std::string& labelName, Instruction* instruction) {
    // The test looks at the statement's own name field, while the entry is made under labelName.
    if (instruction == nullptr || instruction->getNameString().empty()) {
        return nullptr;
    }
    const auto [entry, added] = labelMap.emplace(labelName, instruction);
    return added ? nullptr : entry->second;
}

Instruction* Module::findInstructionByLabel(const std::string& labelName) const {
    const auto it = labelMap.find(labelName);
    return it != labelMap.end() ? it->second : nullptr;
}

void Module::insertQualifier(const std::string& labelName, Section* section) {
    if (section != nullptr) {
        qualifierMap.emplace(labelName, section);
    }
}

Section* Module::findSectionByQualifier(const std::string& labelName) const {
    const auto it = qualifierMap.find(labelName);
    return it != qualifierMap.end() ? it->second : nullptr;
}

void Module::setUnnamedControlSection(Section* section) {
    if (unnamedControlSection == nullptr) {
        unnamedControlSection = section;
    }
}

LOCTR* Module::addAndGetLOCTR(Section* section, const std::string& loctrName) {
    if (section == nullptr) {
        return nullptr;
    }
    LOCTR* loctr = section->addAndGetLOCTR(loctrName);
    // Keeps the first counter entered under this name, even if another section uses the name too;
    // the caller still gets the counter of its own section.
    loctrMap.emplace(loctrName, loctr);
    return loctr;
}

void Module::insertSectionBaseRegInfo(std::string sectionName, uint8_t regNo, int64_t start, int64_t end) {
    getBaseRegisters()->SetBaseReg(regNo, start, end, std::move(sectionName));
}

void Module::clearBaseRegitserMap() {
    for (SectionBaseRegInfo* table : sectionBaseRegisterVector) {
        // The tables stay on the stack, so earlier pushes still need their pops.
        table->EraseBaseRegAll();
    }
}

void Module::pushBaseRegisterMap() {
    sectionBaseRegisterVector.push_back(new SectionBaseRegInfo(*getBaseRegisters()));
}

void Module::popBaseRegisterMap() {
    if (sectionBaseRegisterVector.size() <= 1) {
        std::cout << "TAVIX: POP USING exceeds PUSH USING count" << std::endl;
        return;
    }
    delete sectionBaseRegisterVector.back();
    sectionBaseRegisterVector.pop_back();
}

Instruction* Module::findLiteral(const std::string& literalName) const {
    const auto it = literalIndex.find(literalName);
    return it != literalIndex.end() ? it->second : nullptr;
}

void Module::addLiteral(Instruction* instruction) {
    literalList.push_back(instruction);
    // A null is listed but has no name to index. For two pending literals of one name, the index
    // keeps the first.
    if (instruction != nullptr) {
        literalIndex.emplace(instruction->getNameString(), instruction);
    }
}

void Module::clearLiteralList() {
    // Counted before the list is emptied; closing an empty pool leaves the count unchanged.
    if (!literalList.empty()) {
        ++literalPoolCount;
    }
    literalList.clear();
    // Cleared together with the list, or findLiteral would return a literal of a pool already
    // closed.
    literalIndex.clear();
}

} // namespace tavix::assembler
