#pragma once
// ASMGenerator: the code generator. It lays out the sections of an analysed module,
// hands every statement to its translator and collects the object records that the
// object writer turns into the .asmo file.
#include <cstdint>
#include <list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "assembler/AST/SmallObjectPool.h"
#include "assembler/Codegen/ObjectRecordLists.h"
#include "assembler/Codegen/Record.h"

namespace tavix {
struct MachineInstructionRow;
}

namespace tavix::assembler {

class Instruction;
class Module;
class Section;
class Evaluator;
// operand encoding, machine instructions, extended mnemonics
class Operand;

class ASMGenerator {
public:
    // outputFileName is the object file's path; side files (punch output, instruction
    // inventories) are put in its directory. Empty: the current directory.
    explicit ASMGenerator(Module& module, std::string outputFileName = "");
    ASMGenerator(const ASMGenerator&) = delete;
    ASMGenerator& operator=(const ASMGenerator&) = delete;
    ~ASMGenerator() = default;

    // Harness-only (tests, fuzzers): frees every record made so far by any generator; the
    // record lists of those generators are left dangling.
    static void releaseRecords();

    // Layout, translation, option and path records; writes the punch file.
    void generateVMCode();
    // With -inst-info writes "<module>_all_inst.txt" and "<module>_not_supported_inst.txt".
    void finalize(std::string moduleName);

    // Layout of the sections (locations, sizes, element sizes, control-section flags).
    void buildLocationCounter();
    void buildLocationCounterDSect(Section* section);
    // Lays out a control section from the first doubleword boundary at or after
    // previousEnd (where the previous one ended); returns where it ends.
    uint64_t buildLocationCounterCSect(Section* section, uint64_t previousEnd);
    void buildLocationCounterCommonSect(Section* section);

    // Walks the module's statements and translates those of control sections.
    void buildVMCode();
    void buildPathRecord();

    // The one door to the translators: label record, translation, inventories, debug record.
    void translateInst(Instruction& instruction);

    // Record collections. Entry, label and internal symbol records keep the first of a name.
    void addTextRecord(TextRecord* record);
    void addLabelRecord(LabelRecord* record);
    void addEntryRecord(EntryRecord* record);
    void addInternalSymbolRecord(InternalSymbolRecord* record);
    void addExternalSymbolRecord(ExternalSymbolRecord* record);
    void addRelocateSymbolRecord(RelocateSymbolRecord* record);
    void addDebugRecord(ProgramDebugRecord* record);
    void addOptionRecord(ProgramOptionRecord* record);
    void addPathRecord(ProgramPathRecord* record);

    std::vector<TextRecord*>& getTextRecordVector() { return records.textRecordVector; }
    std::vector<ProgramDebugRecord*>& getDebugRecordVector() { return records.debugRecordVector; }
    std::vector<InternalSymbolRecord*>& getInternalSymbolRecordVector() { return records.internalSymbolRecordVector; }
    std::vector<ExternalSymbolRecord*>& getExternalSymbolRecordVector() { return records.externalSymbolRecordVector; }
    std::vector<RelocateSymbolRecord*>& getRelocateSymbolRecordVector() { return records.relocateSymbolRecordVector; }
    std::vector<LabelRecord*>& getLabelRecordVector() { return records.labelRecordVector; }
    std::vector<EntryRecord*>& getEntryRecordVector() { return records.entryRecordVector; }
    std::vector<ProgramPathRecord*>& getProgramPathRecordVector() { return records.programPathRecordVector; }
    std::vector<ProgramOptionRecord*>& getOptionRecordVector() { return records.programOptionRecordVector; }
    std::vector<ProgramSizeRecord*>& getProgramSizeRecordVector() { return records.programSizeRecordVector; }
    // All collections at once, for the object writer.
    const ObjectRecordLists& getRecordLists() const { return records; }

    // Side files: "<output directory>/<module name><suffix>", e.g. suffix ".punch".
    std::string getSideFileName(const std::string& suffix) const;
    // A side file (punch output, inventory) could not be created or written; the message
    // naming it is printed by the caller. The program then ends with status 255.
    void markOutputFailure() { outputFailure = true; }
    bool hasOutputFailure() const { return outputFailure; }

    // machine instructions (256..770) and the debug pseudo-instructions TVXDBGREG, TVXDBGMEM
    void translateMachineInst(Instruction& instruction);
    // extended branch mnemonics (818..935)
    void translateExtendedInst(Instruction& instruction);

    // operand encoders, one per operand layout: operands, then the field outputs, then the
    // statement; a null operand leaves its outputs unchanged
    void translateOperandRIa(Operand* op1, Operand* op2, uint8_t* r1, int16_t* i2, Instruction& instruction);
    void translateOperandRIb(Operand* op1, Operand* op2, uint8_t* r1, int16_t* i2, Instruction& instruction);
    void translateOperandRIc(Operand* op1, Operand* op2, uint8_t* r1, int16_t* i2, Instruction& instruction);
    void translateOperandRILa(Operand* op1, Operand* op2, uint8_t* r1, int32_t* i2, Instruction& instruction);
    void translateOperandRILb(Operand* op1, Operand* op2, uint8_t* r1, int32_t* i2, Instruction& instruction);
    void translateOperandRR(Operand* op1, Operand* op2, uint8_t* r1, uint8_t* r2, Instruction& instruction);
    void translateOperandRRE(Operand* op1, Operand* op2, uint8_t* r1, uint8_t* r2, Instruction& instruction);
    void translateOperandRSa(Operand* op1, Operand* op2, Operand* op3, uint8_t* r1, uint8_t* r3, int32_t* d2,
                             uint8_t* b2, Instruction& instruction);
    void translateOperandRSb(Operand* op1, Operand* op2, Operand* op3, uint8_t* r1, uint8_t* r3, int32_t* d2,
                             uint8_t* b2, Instruction& instruction);
    void translateOperandRSY(Operand* op1, Operand* op2, Operand* op3, uint8_t* r1, uint8_t* r3, int32_t* d2,
                             uint8_t* b2, Instruction& instruction);
    void translateOperandRSLa(Operand* op1, int32_t* d1, uint8_t* l1, uint8_t* b1, Instruction& instruction);
    void translateOperandRSI(Operand* op1, Operand* op2, Operand* op3, uint8_t* r1, uint8_t* r3, int16_t* i2,
                             Instruction& instruction);
    void translateOperandRX(Operand* op1, Operand* op2, uint8_t* r1, int32_t* d2, uint8_t* x2, uint8_t* b2,
                            Instruction& instruction);
    void translateOperandRXY(Operand* op1, Operand* op2, uint8_t* r1, int32_t* d2, uint8_t* x2, uint8_t* b2,
                             Instruction& instruction);
    void translateOperandS(Operand* op1, int16_t* d2, uint8_t* b2, Instruction& instruction);
    void translateOperandSSa(Operand* op1, Operand* op2, int32_t* d1, uint8_t* l, uint8_t* b1, int32_t* d2,
                             uint8_t* b2, Instruction& instruction);
    void translateOperandSSb(Operand* op1, Operand* op2, int32_t* d1, uint8_t* l1, uint8_t* b1, int32_t* d2,
                             uint8_t* l2, uint8_t* b2, Instruction& instruction);
    void translateOperandSSc(Operand* op1, Operand* op2, Operand* op3, int32_t* d1, uint8_t* l1, uint8_t* b1,
                             int32_t* d2, uint8_t* b2, int8_t* i3, Instruction& instruction);
    void translateOperandSSe(Operand* op1, Operand* op2, Operand* op3, Operand* op4, uint8_t* r1, int32_t* d2,
                             uint8_t* b2, uint8_t* r3, int32_t* d4, uint8_t* b4, Instruction& instruction);
    void translateOperandSSf(Operand* op1, Operand* op2, int32_t* d1, uint8_t* b1, int32_t* d2, uint8_t* l2,
                             uint8_t* b2, Instruction& instruction);
    void translateOperandSSE(Operand* op1, Operand* op2, int16_t* d1, uint8_t* b1, int16_t* d2, uint8_t* b2,
                             Instruction& instruction);
    void translateOperandSI(Operand* op1, Operand* op2, int32_t* d1, uint8_t* b1, int8_t* i2,
                            Instruction& instruction);
    void translateOperandSIY(Operand* op1, Operand* op2, int32_t* d1, uint8_t* b1, int8_t* i2,
                             Instruction& instruction);
    void translateOperandSIL(Operand* op1, Operand* op2, int32_t* d1, uint8_t* b1, int16_t* i2,
                             Instruction& instruction);
    void translateOperandI(Operand* op1, uint8_t* i1, Instruction& instruction);
    // One machine instruction of the table: its operands in the encoder's positions (null
    // for an absent one), r1 preset to the mask of an extended mnemonic; returns the record.
    TextRecord* translateMachineRow(const MachineInstructionRow& row, std::span<Operand* const> positions,
                                    uint8_t presetR1, Instruction& instruction);
    // end of operand encoding, machine instructions, extended mnemonics

    // data definitions and assembler instructions
    void translateDC(Instruction& instruction);
    void translateDS(Instruction& instruction);
    void translateCCW(Instruction& instruction);
    void translateCCW0(Instruction& instruction);
    void translateCNOP(Instruction& instruction);
    void translateAMODE(Instruction& instruction);
    void translateRMODE(Instruction& instruction);
    void translateCSECT(Instruction& instruction);
    void translateSTART(Instruction& instruction);
    void translateDSECT(Instruction& instruction);
    void translateENTRY(Instruction& instruction);
    void translateEXTRN(Instruction& instruction);
    void translateWXTRN(Instruction& instruction);
    void translateUSING(Instruction& instruction);
    void translateDROP(Instruction& instruction);
    void translatePUSH(Instruction& instruction);
    void translatePOP(Instruction& instruction);
    void translatePUNCH(Instruction& instruction);
    // Writes the lines of the PUNCH statements, when there was one, whole to the punch file.
    void writePunchFile();
    void translateEQU(Instruction& instruction);
    void translateORG(Instruction& instruction);
    void translateLOCTR(Instruction& instruction);
    void translateLTORG(Instruction& instruction);
    void translateEND(Instruction& instruction);
    void translatePRINT(Instruction& instruction);
    void translateTITLE(Instruction& instruction);
    void translateEJECT(Instruction& instruction);
    void translateSPACE(Instruction& instruction);
    void translateISEQ(Instruction& instruction);
    // end of data definitions and assembler instructions

    using Translator = void (ASMGenerator::*)(Instruction&);
    // The translator of a statement type; null when the type has none.
    static Translator findTranslator(int instructionType);

private:
    // Storage of one DC or DS operand, and the boundary a zero duplication factor
    // without a length aligns it to (0: none).
    struct DataOperandLayout {
        uint64_t storage = 0;
        uint64_t alignment = 0;
    };
    // Sets the instruction and element sizes of a DC or DS statement and returns the
    // layout of each operand in order (valid until the next call); reportInvalid for
    // statements no translator sees.
    const std::vector<DataOperandLayout>& layoutDataStatement(Instruction& instruction, bool reportInvalid);
    // ORG: the mark of the highest location, and the new location.
    struct OrgMark {
        uint64_t highest = 0;
        bool active = false;
    };
    uint64_t layoutORG(Instruction& instruction, uint64_t lc, uint64_t sectionStart, OrgMark& mark);
    void addProgramSizeRecord(ProgramSizeRecord* record);
    // Room for the records of `statements` statements: a debug record and a text record
    // each, and a guess at the labels and data symbols among them.
    void reserveStatementRecords(size_t statements);
    // Directory part of the output path with its trailing "/"; empty for the current one.
    std::string outputDirectory() const;
    void printTextRecord(const TextRecord& record) const;
    bool writeInventory(const std::string& fileName, const std::list<std::string>& mnemonics);

    int8_t amode;
    int8_t rmode;
    std::vector<DataOperandLayout> dataOperandLayouts; // storage of layoutDataStatement's result
    std::list<std::string> allInstList;
    std::list<std::string> notSupportedInstList;
    ObjectRecordLists records;
    // First record of each name; the names are the records' own texts, kept until exit.
    template <class R>
    using FirstRecordMap = std::unordered_map<std::string_view, R*, std::hash<std::string_view>,
                                              std::equal_to<std::string_view>,
                                              PoolAllocator<std::pair<const std::string_view, R*>>>;
    FirstRecordMap<EntryRecord> entryRecordMap;
    FirstRecordMap<LabelRecord> labelRecordMap;
    FirstRecordMap<InternalSymbolRecord> internalSymbolMap;
    Module& module;
    std::string moduleName; // the module's name, which label and symbol records carry
    Evaluator* evaluator;
    std::optional<std::string> punchOut; // the punch file's lines, from the first PUNCH on
    std::string outputFileName;
    bool outputFailure = false;
};

} // namespace tavix::assembler
