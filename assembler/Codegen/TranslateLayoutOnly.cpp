// Statements whose work is done before generation (layout, analysis, parsing) or that
// only control the listing: their translators mark them translated.
#include "assembler/AST/Instruction.h"
#include "assembler/Codegen/ASMGenerator.h"

namespace tavix::assembler {

void ASMGenerator::translateORG(Instruction& instruction) {
    instruction.setTranslated(true);
}

void ASMGenerator::translateLOCTR(Instruction& instruction) {
    instruction.setTranslated(true);
}

void ASMGenerator::translateLTORG(Instruction& instruction) {
    instruction.setTranslated(true);
}

void ASMGenerator::translateEND(Instruction& instruction) {
    instruction.setTranslated(true);
}

void ASMGenerator::translatePRINT(Instruction& instruction) {
    instruction.setTranslated(true);
}

void ASMGenerator::translateTITLE(Instruction& instruction) {
    instruction.setTranslated(true);
}

void ASMGenerator::translateEJECT(Instruction& instruction) {
    instruction.setTranslated(true);
}

void ASMGenerator::translateSPACE(Instruction& instruction) {
    instruction.setTranslated(true);
}

void ASMGenerator::translateISEQ(Instruction& instruction) {
    instruction.setTranslated(true);
}

} // namespace tavix::assembler
