// Instruction inventories of -inst-info: every mnemonic dispatched (sorted, once each)
// and every mnemonic without a translator (in dispatch order), one per line.
#include <iostream>

#include "assembler/AST/Module.h"
#include "assembler/Codegen/ASMGenerator.h"
#include "common/files/CommittedFile.h"

namespace tavix::assembler {

bool ASMGenerator::writeInventory(const std::string& fileName, const std::list<std::string>& mnemonics) {
    std::string text;
    for (const std::string& mnemonic : mnemonics) {
        text.append(mnemonic).push_back('\n');
    }
    std::string error;
    if (!writeFileWhole(fileName, text, error)) {
        std::cerr << "tavixa: cannot write instruction inventory " << fileName << std::endl;
        markOutputFailure();
        return false;
    }
    return true;
}

void ASMGenerator::finalize(std::string moduleName) {
    if (!module.getInstructionInfoFlag()) {
        return;
    }
    const std::string directory = outputDirectory();
    std::list<std::string> allInstructions = allInstList;
    allInstructions.sort();
    allInstructions.unique();
    writeInventory(directory + moduleName + "_all_inst.txt", allInstructions);
    writeInventory(directory + moduleName + "_not_supported_inst.txt", notSupportedInstList);
}

} // namespace tavix::assembler
