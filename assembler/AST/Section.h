#pragma once
// A control, dummy or common section with its location counters.
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <unordered_map>

#include "assembler/AST/NodeContainers.h"
#include "common/CommDef.h"

namespace tavix::assembler {

class ASMNode;
class LOCTR;

using LOCTRList = std::list<LOCTR*>;

class Section {
public:
    // Creates the location counter named after the section and makes it current.
    Section(std::string sectionName, SectionType sectionType);
    // Frees the section's location counters.
    ~Section();
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;

    const std::string& getSectionName() const { return ASMNode::nameOf(sectionNameNumber); }
    // The name's number in the node name table (ASMNode::internName).
    uint32_t getSectionNameNumber() const { return sectionNameNumber; }
    SectionType getSectionType() const { return sectionType; }

    // Appends to the current location counter.
    void addInstruction(Instruction* instruction);
    // Appends straight to the section's final statement list.
    void addInstructionWithoutLOCTR(Instruction* instruction) { instructionList.push_back(instruction); }
    // Appends the location counter's statements, in order, to the final statement list.
    void mergeLOCTR(LOCTR* loctr);
    const InstructionList& getInsructionList() const { return instructionList; }

    LOCTRList::iterator loctrListBegin() { return loctrList.begin(); }
    LOCTRList::iterator loctrListEnd() { return loctrList.end(); }
    // Makes the named location counter current, creating it when the section has none of that name.
    LOCTR* addAndGetLOCTR(std::string loctrName);

    int64_t getbaseLC() const { return baseLC; }
    // Dummy sections only; ignored for the other kinds.
    void setBaseLC(int64_t lc);
    void setSectionLength(int64_t length) { sectionLength = length; }
    int64_t getSectionLength() const { return sectionLength; }
    void setAMode(int8_t mode) { amode = mode; }
    int8_t getAMode() const { return amode; }

    // USING operations on the module's current USING table; -1 for a register above 15.
    int32_t insertBaseRegiseter(uint8_t regNo, int64_t start, int64_t end);
    int32_t eraseBaseRegister(uint8_t regNo);
    // The register (and its start address) covering lc in this section with the least
    // displacement, the higher register on a tie. None: one severe message tied to node,
    // register 0 and start 0. The message says by how much lc lies beyond the range of the
    // nearest USING of the section below it; without one, CODEGEN_BASE_REGISTER_NOT_SET.
    struct BaseChoice {
        uint8_t regNo = 0;
        int64_t start = 0;
    };
    BaseChoice findBase(int64_t lc, const ASMNode* node) const;
    // findBase's register and start address alone.
    uint8_t findBaseRegister(int64_t lc, const ASMNode* node);
    int64_t findBaseAddress(int64_t lc, const ASMNode* node);

private:

    uint8_t baseRegNo = 255;
    uint32_t sectionNameNumber; // interned: every statement of the section shares it
    SectionType sectionType;
    InstructionList instructionList;
    LOCTRList loctrList;
    std::unordered_map<std::string, LOCTR*> loctrIndex; // the listed location counters by name
    LOCTR* CurrentLOCTR = nullptr;
    std::map<std::string, InstructionList> loctrMap;
    int64_t baseLC = 0;
    int8_t amode = 0;
    int64_t sectionLength = 0;
};

} // namespace tavix::assembler
