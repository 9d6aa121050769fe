#pragma once
// The program being assembled: options, sections, labels, qualifiers, statements,
// pending literals and the USING stack.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "assembler/AST/NodeContainers.h"
#include "assembler/AST/SmallObjectPool.h"

namespace tavix::assembler {

class LOCTR;
class Section;
class SectionBaseRegInfo;

using SectionList = std::list<Section*>;

class Module {
public:
    explicit Module(std::string inputFileName);
    // Frees the sections (with their location counters) and the USING tables.
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    void addInstruction(Instruction* instruction) { instructionList.push_back(instruction); }
    const InstructionList& getInstructionList() const { return instructionList; }

    std::string getInputFileName() const { return inputFileName; }
    // Base name of the input without its extension: src/PGM1.asmi gives PGM1.
    std::string getModuleName() const;

    void setDebugFlag(bool flag) { debugFlag = flag; }
    bool getDebugFlag() const { return debugFlag; }
    void setDebugParserFlag(bool flag) { debugParserFlag = flag; }
    bool getDebugParserFlag() const { return debugParserFlag; }
    void setDebugScannerFlag(bool flag) { debugScannerFlag = flag; }
    bool getDebugScannerFlag() const { return debugScannerFlag; }
    void setTraceFlag(bool flag) { traceFlag = flag; }
    bool getTraceFlag() const { return traceFlag; }
    // Debugging information goes into the object: the generator keeps a debug record per statement.
    void setDebuggingInfoFlag(bool flag) { debuggingInfoFlag = flag; }
    bool getDebuggingInfoFlag() const { return debuggingInfoFlag; }
    void setInstructionInfoFlag(bool flag) { instructionInfoFlag = flag; }
    bool getInstructionInfoFlag() const { return instructionInfoFlag; }

    // Appends unless a section of that name is listed already. The module owns every
    // section passed here, listed or not.
    void insertSection(Section* section);
    Section* findSectionByName(const std::string& name) const;

    // First definition wins; a statement without name text defines nothing. Returns the
    // statement that defined the name before, null when this one defines it.
    Instruction* insertLabel(const std::string& labelName, Instruction* instruction);
    Instruction* findInstructionByLabel(const std::string& labelName) const;

    // First binding wins.
    void insertQualifier(const std::string& labelName, Section* section);
    Section* findSectionByQualifier(const std::string& labelName) const;

    void setCurrentSection(Section* section) { currentSection = section; }
    Section* getCurrentSection() const { return currentSection; }
    // Records only the first section given.
    void setUnnamedControlSection(Section* section);
    Section* getUnnamedControlSection() const { return unnamedControlSection; }

    // Makes the named location counter of section current (creating it) and returns it.
    LOCTR* addAndGetLOCTR(Section* section, const std::string& loctrName);

    // The current USING table (top of the stack).
    SectionBaseRegInfo* getBaseRegisters() const { return sectionBaseRegisterVector.back(); }
    // Writes the register's entry of the current table; a register above 15 is ignored.
    void insertSectionBaseRegInfo(std::string sectionName, uint8_t regNo, int64_t start, int64_t end);
    // Clears every table on the stack.
    void clearBaseRegitserMap();
    // PUSH USING: pushes a copy of the current table.
    void pushBaseRegisterMap();
    // POP USING: drops the current table; the first table is never dropped.
    void popBaseRegisterMap();

    // The first pending literal whose name (at addLiteral) equals literalName.
    Instruction* findLiteral(const std::string& literalName) const;
    void addLiteral(Instruction* instruction);
    InstructionList getLiteralList() const { return literalList; }
    // Empties the pending list; a list that held literals counts as one placed pool.
    void clearLiteralList();
    bool isLiteralTranslated() const { return literalList.empty(); }
    // Literal pools placed so far (LTORG, or the end of the source).
    uint32_t getLiteralPoolCount() const { return literalPoolCount; }

    SectionList::iterator sectionListBegin() { return sectionList.begin(); }
    SectionList::iterator sectionListEnd() { return sectionList.end(); }

private:
    std::string inputFileName;
    bool debugFlag = false;
    bool debugParserFlag = false;
    bool debugScannerFlag = false;
    bool traceFlag = false;
    bool debuggingInfoFlag = false;
    bool instructionInfoFlag = false;
    // Hashed, its entries from the small-object pool: one per named statement.
    std::unordered_map<std::string, Instruction*, std::hash<std::string>, std::equal_to<std::string>,
                       PoolAllocator<std::pair<const std::string, Instruction*>>>
        labelMap;
    std::map<std::string, LOCTR*> loctrMap;
    std::map<std::string, Section*> qualifierMap;
    SectionList sectionList;
    Section* currentSection = nullptr;
    Section* unnamedControlSection = nullptr;
    std::unordered_map<std::string, Section*> sectionIndex; // first listed section of each name
    InstructionList literalList;
    std::unordered_map<std::string, Instruction*> literalIndex; // first pending literal of each name
    uint32_t literalPoolCount = 0;
    InstructionList instructionList;
    std::vector<SectionBaseRegInfo*> sectionBaseRegisterVector;
    std::vector<std::unique_ptr<Section>> ownedSections;
    std::unordered_set<const Section*> ownedSectionSet;
};

} // namespace tavix::assembler
