/*
 * Gathers a section's statements and resolves its addresses to base registers. Statements go to
 * the current location counter, and mergeLOCTR copies them into the final list. USING operations
 * keep no state in the section: they go to one table reached through the top level, where the
 * section's name marks its entries.
 */
#include "assembler/AST/Section.h"

#include <string>
#include <utility>

#include "assembler/AST/LOCTR.h"
#include "assembler/AST/Module.h"
#include "assembler/AST/Operand.h"
#include "assembler/AST/SectionBaseRegInfo.h"
#include "assembler/AST/SimpleExpression.h"
#include "assembler/AST/TopLevel.h"
#include "error/TavixErrorHandler.h"

namespace tavix::assembler {

namespace {

SectionBaseRegInfo* currentUsingTable() {
    return TopLevel::getTopLevelInstance("")->getProgramInstance("")->getBaseRegisters();
}

// The USING label written before an operand's address (Q.FIELD); empty when none.
const std::string& qualifierOf(const ASMNode* node) {
    // Static, because the function returns a reference to it.
    static const std::string none;
    const auto* operand = dynamic_cast<const Operand*>(node);
    const SimpleExpression* qualifier = operand != nullptr ? operand->getQualifier() : nullptr;
    return qualifier != nullptr ? qualifier->getSimpleString() : none;
}

} // namespace

Section::Section(std::string sectionName, SectionType sectionType)
    : sectionNameNumber(ASMNode::internName(sectionName)), sectionType(sectionType) {
    // The new counter reads the section's name through sectionNameNumber, which must be set by
    // now. From here on CurrentLOCTR is not null, so addInstruction needs no test.
    addAndGetLOCTR(std::move(sectionName));
}

Section::~Section() {
    // The list holds each counter once, as addAndGetLOCTR adds only names it has not indexed. The
    // statements are not freed here.
    for (LOCTR* loctr : loctrList) {
        delete loctr;
    }
}

void Section::addInstruction(Instruction* instruction) {
    CurrentLOCTR->addInstruction(instruction);
}

void Section::mergeLOCTR(LOCTR* loctr) {
    if (loctr == nullptr) {
        return;
    }
    // Copies the pointers, so merging a counter twice would list its statements twice.
    instructionList.insert(instructionList.end(), loctr->InstructionListBegin(), loctr->InstructionListEnd());
}

LOCTR* Section::addAndGetLOCTR(std::string loctrName) {
    const auto found = loctrIndex.find(loctrName);
    if (found != loctrIndex.end()) {
        CurrentLOCTR = found->second;
        return CurrentLOCTR;
    }
    CurrentLOCTR = new LOCTR(loctrName, getSectionName());
    loctrList.push_back(CurrentLOCTR);
    // The name is moved only here, after its last other use.
    loctrIndex.emplace(std::move(loctrName), CurrentLOCTR);
    return CurrentLOCTR;
}

void Section::setBaseLC(int64_t lc) {
    if (sectionType == SECTION_DUMMY) {
        baseLC = lc;
    }
}

int32_t Section::insertBaseRegiseter(uint8_t regNo, int64_t start, int64_t end) {
    if (regNo >= SectionBaseRegInfo::REGISTER_COUNT) {
        return -1;
    }
    currentUsingTable()->SetBaseReg(regNo, start, end, getSectionName());
    return 0;
}

int32_t Section::eraseBaseRegister(uint8_t regNo) {
    if (regNo >= SectionBaseRegInfo::REGISTER_COUNT) {
        return -1;
    }
    // A register has one entry in the table, so this also ends a USING that another section set on
    // it.
    currentUsingTable()->EraseBaseReg(regNo);
    return 0;
}

Section::BaseChoice Section::findBase(int64_t lc, const ASMNode* node) const {
    const SectionBaseRegInfo& table = *currentUsingTable();
    const std::string& qualifier = qualifierOf(node);
    if (const auto choice = table.ChooseBase(getSectionName(), lc, qualifier)) {
        return {choice->regNo, choice->start};
    }
    TavixErrorHandler* errors = TavixErrorHandler::getErrorHandler();
    // The second search only serves the message. With register 12 covering 0 to 4095 and lc 5000,
    // the first finds nothing; this one finds register 12, and the message gives displacement 5000
    // and the range 0 TO 4095.
    const auto below = table.ChooseBase(getSectionName(), lc, qualifier, SectionBaseRegInfo::Reach::BEYOND_END);
    if (!below) {
        errors->pushSevere(CODEGEN_BASE_REGISTER_NOT_SET, node, getSectionName());
        return {};
    }
    errors->pushSevere(CODEGEN_EXPRESSION_INVALID, node,
                       "DISPLACEMENT " + std::to_string(lc - below->start) + " FROM REGISTER " +
                           std::to_string(below->regNo) + " IS OUT OF RANGE OF ITS USING (0 TO " +
                           std::to_string(below->end - below->start) + ") IN " + getSectionName());
    return {};
}

uint8_t Section::findBaseRegister(int64_t lc, const ASMNode* node) {
    return findBase(lc, node).regNo;
}

// Repeats the whole search, so asking for both register and address of an uncovered lc pushes the
// error twice; findBase gives both at once.
int64_t Section::findBaseAddress(int64_t lc, const ASMNode* node) {
    return findBase(lc, node).start;
}

} // namespace tavix::assembler
