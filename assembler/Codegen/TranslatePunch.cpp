// PUNCH: one line of the punch file "<module>.punch", written whole at the end of generation.
#include <iostream>
#include <string>

#include "assembler/AST/Instruction.h"
#include "assembler/AST/Module.h"
#include "assembler/AST/Word.h"
#include "assembler/AST/Operand.h"
#include "assembler/AST/SimpleExpression.h"
#include "assembler/Codegen/ASMGenerator.h"
#include "assembler/Codegen/OperandText.h"
#include "common/files/CommFile.h"
#include "common/files/CommittedFile.h"
#include "error/TavixErrorHandler.h"

namespace tavix::assembler {

// Collects text in memory only; writePunchFile later puts it on disk.
void ASMGenerator::translatePUNCH(Instruction& instruction) {
    instruction.setTranslated(true);
    // The first PUNCH makes the file, even one without text.
    if (!punchOut) {
        punchOut.emplace();
    }
    const std::string text = firstOperandText(instruction);
    // An empty text adds no line, but the buffer already exists, so a file is still produced.
    if (text.empty()) {
        TavixErrorHandler::getErrorHandler()->pushSevere(CODEGEN_PUNCH_NULL_STRING, instruction.getOpcode(),
                                                         instruction.getOpcodeString());
        return;
    }
    punchOut->append(text).push_back('\n');
}

// An unset buffer means no PUNCH was translated and no file is made, whereas a set but empty one
// is written as an empty file.
void ASMGenerator::writePunchFile() {
    if (!punchOut) {
        return;
    }
    const std::string fileName = getSideFileName(".punch");
    std::string error;
    // The name is tested against the input before anything is written; a refusal counts as an
    // output failure.
    if (refuseOutputOverInput("tavixa", module.getInputFileName(), fileName)) {
        markOutputFailure();
    } else if (!writeFileWhole(fileName, *punchOut, error)) {
        std::cerr << "tavixa: cannot write punch file " << fileName << ": " << error << std::endl;
        markOutputFailure();
    }
    // Dropped after failure too, so a second call does nothing.
    punchOut.reset();
}

} // namespace tavix::assembler
