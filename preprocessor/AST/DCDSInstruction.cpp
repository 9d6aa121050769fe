/*
 * Builds DC and DS nodes and lets one take over the description of another.
 */
#include "preprocessor/AST/DCDSInstruction.h"

namespace tavix::preprocessor {

// The base class gets INST_TYPE_DC for a DS as well, so getType is what tells the two apart.
DCDSInstruction::DCDSInstruction(Node* position, DCDSType type, const std::string& name,
                                 DCOperandType operandType, int32_t duplication, int32_t length, int32_t scale,
                                 int32_t exponent, bool isBitLength, const std::string& nominalValue)
    : Instruction(position, INST_TYPE_DC), DCDSKind(type), Name(name), Duplication(duplication),
      OperandType(operandType), Length(length), Scale(scale), Exponent(exponent), IsBitLength(isBitLength),
      NominalValue(nominalValue) {}

void DCDSInstruction::overwrite(DCDSInstruction* other) {
    // A null argument or the object itself leaves everything unchanged.
    if (other == nullptr || other == this) return;
    // A field added to the class must be added here too, or it keeps its old value.
    DCDSKind = other->DCDSKind;
    Name = other->Name;
    Duplication = other->Duplication;
    OperandType = other->OperandType;
    Length = other->Length;
    Scale = other->Scale;
    Exponent = other->Exponent;
    IsBitLength = other->IsBitLength;
    NominalValue = other->NominalValue;
}

} // namespace tavix::preprocessor
