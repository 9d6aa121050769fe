/*
 * Gathers the statements of one location counter in the order they are added, for callers to walk
 * from begin to end; it holds pointers and deletes no statement.
 */
#pragma once
// One location counter of a section with its statements.
#include <string>

#include "assembler/AST/NodeContainers.h"

namespace tavix::assembler {

class LOCTR {
public:
    LOCTR(std::string loctrName, std::string sectionName);

    std::string getName() const { return name; }
    // This reference lasts only as long as the counter.
    const std::string& getSectionName() const { return sectionName; }
    void addInstruction(Instruction* instruction) { instList.push_back(instruction); }
    InstructionList::iterator InstructionListBegin() { return instList.begin(); }
    InstructionList::iterator InstructionListEnd() { return instList.end(); }

private:
    std::string name;
    std::string sectionName;
    InstructionList instList;
};

} // namespace tavix::assembler
