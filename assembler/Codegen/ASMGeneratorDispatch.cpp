// Statement dispatch: label record, translator by statement type, instruction
// inventories and debug record.
#include <array>
#include <iostream>

#include "assembler/AST/Instruction.h"
#include "assembler/AST/Module.h"
#include "assembler/AST/Word.h"
#include "assembler/Codegen/ASMGenerator.h"
#include "common/CommDef.h"
#include "error/TavixErrorHandler.h"

namespace tavix::assembler {

namespace {

// Pairs a statement type with the member function that handles it; findTranslator searches the
// table by type, so the order of its entries does not matter.
struct AssemblerTranslator {
    InstructionType type;
    ASMGenerator::Translator translator;
};

// Assembler instructions with a translator. PROCESS, ACONTROL, ADATA, AINSERT, CATTR,
// CCW1, CEJECT, COM, COPY, CXD, DXD, MNOTE, OPSYN and RSECT have none.
constexpr std::array<AssemblerTranslator, 28> assemblerTranslators = {{
    {I_INSTR_AMODE, &ASMGenerator::translateAMODE},
    {I_INSTR_CCW, &ASMGenerator::translateCCW},
    {I_INSTR_CCW0, &ASMGenerator::translateCCW0},
    {I_INSTR_CNOP, &ASMGenerator::translateCNOP},
    {I_INSTR_CSECT, &ASMGenerator::translateCSECT},
    {I_INSTR_DC, &ASMGenerator::translateDC},
    {I_INSTR_DROP, &ASMGenerator::translateDROP},
    {I_INSTR_DS, &ASMGenerator::translateDS},
    {I_INSTR_DSECT, &ASMGenerator::translateDSECT},
    {I_INSTR_EJECT, &ASMGenerator::translateEJECT},
    {I_INSTR_END, &ASMGenerator::translateEND},
    {I_INSTR_ENTRY, &ASMGenerator::translateENTRY},
    {I_INSTR_EQU, &ASMGenerator::translateEQU},
    {I_INSTR_EXTRN, &ASMGenerator::translateEXTRN},
    {I_INSTR_ISEQ, &ASMGenerator::translateISEQ},
    {I_INSTR_LOCTR, &ASMGenerator::translateLOCTR},
    {I_INSTR_LTORG, &ASMGenerator::translateLTORG},
    {I_INSTR_ORG, &ASMGenerator::translateORG},
    {I_INSTR_POP, &ASMGenerator::translatePOP},
    {I_INSTR_PRINT, &ASMGenerator::translatePRINT},
    {I_INSTR_PUNCH, &ASMGenerator::translatePUNCH},
    {I_INSTR_PUSH, &ASMGenerator::translatePUSH},
    {I_INSTR_RMODE, &ASMGenerator::translateRMODE},
    {I_INSTR_SPACE, &ASMGenerator::translateSPACE},
    {I_INSTR_START, &ASMGenerator::translateSTART},
    {I_INSTR_TITLE, &ASMGenerator::translateTITLE},
    {I_INSTR_USING, &ASMGenerator::translateUSING},
    {I_INSTR_WXTRN, &ASMGenerator::translateWXTRN},
}};

// Whether the keyword table holds the mnemonic of a machine or extended type; only
// those statements reach the translators.
constexpr std::array<bool, kMachineMnemonicCount> machineInTable = {{
#define TAVIX_MACHINE_OP(NAME, IN_TABLE) (IN_TABLE) != 0,
#include "common/MachineMnemonics.def"
#undef TAVIX_MACHINE_OP
}};
// One flag per line of the .def file, found by position: the lines must follow the order of the
// InstructionType enumerators. Too many lines fail to compile, while missing ones at the end would
// silently read as false.
constexpr std::array<bool, kExtendedMnemonicCount> extendedInTable = {{
#define TAVIX_EXTENDED_OP(NAME, IN_TABLE) (IN_TABLE) != 0,
#include "common/ExtendedMnemonics.def"
#undef TAVIX_EXTENDED_OP
}};

// First type of each range. findTranslator relies on the enumerators running in this order,
// machine, assembler, extended, because each range ends just before the next one begins.
constexpr int firstMachineType = I_INSTR_A;
constexpr int firstAssemblerType = I_INSTR_PROCESS;
constexpr int firstExtendedType = I_INSTR_NOPR;

// Names of machine instructions and extended mnemonics, and the three data and
// assembler statements below, get a label record.
bool getsLabelRecord(const Instruction& instruction) {
    const InstructionType type = instruction.getInstructionType();
    if (instruction.isAssemblerInstruction()) {
        // A DC is absent here and excluded below as well, so its name gets no label record from
        // translateInst.
        return type == I_INSTR_CSECT || type == I_INSTR_EQU || type == I_INSTR_DS;
    }
    return type != I_INSTR_DC; // a literal's constant
}

} // namespace

// Picks the range first, then looks inside it. Machine and extended types index their flag table
// by distance from the range start, so firstMachineType + 3 reads machineInTable[3]; a false flag
// gives null, as does an assembler type without a table entry.
ASMGenerator::Translator ASMGenerator::findTranslator(int instructionType) {
    if (instructionType >= firstMachineType && instructionType < firstAssemblerType) {
        return machineInTable[instructionType - firstMachineType] ? &ASMGenerator::translateMachineInst : nullptr;
    }
    if (instructionType >= firstAssemblerType && instructionType < firstExtendedType) {
        for (const AssemblerTranslator& entry : assemblerTranslators) {
            if (entry.type == instructionType) {
                return entry.translator;
            }
        }
        return nullptr;
    }
    // The upper bound is exclusive: I_INSTR_TVXSVC itself must not index the table and ends at the
    // final null.
    if (instructionType >= firstExtendedType && instructionType < I_INSTR_TVXSVC) {
        return extendedInTable[instructionType - firstExtendedType] ? &ASMGenerator::translateExtendedInst : nullptr;
    }
    if (instructionType == I_INSTR_TVXDBGREG || instructionType == I_INSTR_TVXDBGMEM) {
        return &ASMGenerator::translateMachineInst;
    }
    return nullptr;
}

void ASMGenerator::buildVMCode() {
    if (module.getDebugFlag()) {
        std::cout << "++ start generating TAVIX object code from intermediate assembler source (.asmo) ++"
                  << std::endl;
    }
    reserveStatementRecords(module.getInstructionList().size());
    for (Instruction* instruction : module.getInstructionList()) {
        const InstructionType type = instruction->getInstructionType();
        // These three are translated even outside a control section, where other statements are
        // passed over. A statement already marked as translated is skipped whatever its type,
        // which keeps it from producing its records twice.
        const bool alwaysTranslated = type == I_INSTR_AMODE || type == I_INSTR_RMODE || type == I_INSTR_USING;
        if (!instruction->isTranslated() && (instruction->isCsect() || alwaysTranslated)) {
            translateInst(*instruction);
        }
    }
}

void ASMGenerator::translateInst(Instruction& instruction) {
    const std::string mnemonic = instruction.getOpcodeString();
    const std::string name = instruction.getNameString();
    // Read once, before the translator runs, so the label record and the debug record carry the
    // same location. The layout must have set it by then.
    const int64_t location = instruction.getLocationCounterInt();
    if (module.getDebugFlag()) {
        std::cout << "+ translate .asmi source line: " << instruction.getLineNo() << " (" << name << ": " << mnemonic
                  << "," << static_cast<int32_t>(location) << ")" << std::endl;
    }
    // This comes before the translator, so if that adds a label of the same name, the record made
    // here is the one kept.
    if (!name.empty() && getsLabelRecord(instruction)) {
        addLabelRecord(new LabelRecord(location, moduleName, name));
    }
    const bool listInstructions = module.getInstructionInfoFlag();
    // A statement without a translator is an error only in a normal run. When inventories are
    // requested its mnemonic is listed instead, so the run can go on to collect the others.
    if (Translator translator = findTranslator(instruction.getInstructionType())) {
        (this->*translator)(instruction);
    } else if (listInstructions) {
        notSupportedInstList.push_back(mnemonic);
    } else {
        TavixErrorHandler::getErrorHandler()->pushSevere(CODEGEN_NOT_SUPPORTED_INSTRUCTION, instruction.getOpcode(),
                                                         mnemonic);
    }
    // Takes supported and unsupported mnemonics alike, one entry per translated statement, repeats
    // included.
    if (listInstructions) {
        allInstList.push_back(mnemonic);
    }
    // Added whether or not a translator was found, so each statement passed to translateInst has
    // its debug record, in the order of translation.
    if (module.getDebuggingInfoFlag()) {
        addDebugRecord(new ProgramDebugRecord(mnemonic, name, static_cast<int32_t>(instruction.getLineNo()), location));
    }
}

} // namespace tavix::assembler
