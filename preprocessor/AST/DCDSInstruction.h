/*
 * Describes a DC or DS statement by its kind, name, operand type, modifiers and value text. The
 * constructor fills everything in, the two setters change the kind or the name alone, and
 * overwrite replaces the whole description in place, so that pointers to the node stay valid.
 */
#pragma once
// DCDSInstruction: a DC or DS statement described by its first operand.

#include <cstdint>
#include <string>

#include "preprocessor/AST/Instruction.h"

namespace tavix::preprocessor {

enum DCDSType : int32_t {
    DCDS_TYPE_NONE = 0,
    DCDS_TYPE_DC = 1,
    DCDS_TYPE_DS = 2,
};

// Values count up by one from DC_TYPE_C, which is 1, so DC_TYPE_X is 3; an entry inserted in the
// middle renumbers all that follow.
enum DCOperandType : int32_t {
    DC_TYPE_NONE = 0,
    DC_TYPE_C, DC_TYPE_G, DC_TYPE_X, DC_TYPE_B, DC_TYPE_F, DC_TYPE_H, DC_TYPE_E, DC_TYPE_D,
    DC_TYPE_L, DC_TYPE_P, DC_TYPE_Z, DC_TYPE_A, DC_TYPE_Y, DC_TYPE_S, DC_TYPE_V, DC_TYPE_J,
    DC_TYPE_Q, DC_TYPE_R, DC_TYPE_U, DC_TYPE_CA, DC_TYPE_CE, DC_TYPE_CU, DC_TYPE_EH, DC_TYPE_EB,
    DC_TYPE_ED, DC_TYPE_DH, DC_TYPE_DB, DC_TYPE_DD, DC_TYPE_LH, DC_TYPE_LB, DC_TYPE_LD, DC_TYPE_LQ,
    DC_TYPE_FD, DC_TYPE_AD, DC_TYPE_VD, DC_TYPE_JD, DC_TYPE_QD, DC_TYPE_QY, DC_TYPE_RD, DC_TYPE_SY,
};

class DCDSInstruction : public Instruction {
public:
    // Numbers not given in the operand are -1.
    DCDSInstruction(Node* position, DCDSType type, const std::string& name, DCOperandType operandType,
                    int32_t duplication, int32_t length, int32_t scale, int32_t exponent, bool isBitLength,
                    const std::string& nominalValue);

    DCDSType getType() const { return DCDSKind; }
    // Changes the kind alone: the operand type, modifiers and nominal value stay as they were.
    void setType(DCDSType type) { DCDSKind = type; }
    const std::string& getName() const { return Name; }
    void setName(const std::string& name) { Name = name; }
    int32_t getDuplication() const { return Duplication; }
    DCOperandType getOperandType() const { return OperandType; }
    int32_t getLength() const { return Length; }
    int32_t getScale() const { return Scale; }
    int32_t getExponent() const { return Exponent; }
    bool getIsBitLength() const { return IsBitLength; }
    const std::string& getNominalValue() const { return NominalValue; }

    // Takes every described field of `other`; position, label and links stay.
    void overwrite(DCDSInstruction* other);

    // Attribute texts are computed elsewhere; these give empty text.
    std::string getAttrLength() const { return ""; }
    std::string getAttrType() const { return ""; }
    std::string getAttrScale() const { return ""; }
    std::string getAttrInteger() const { return ""; }

private:
    // Holds DC or DS, whereas OperandType holds the type letter of the operand; getType returns
    // this one.
    DCDSType DCDSKind;
    std::string Name;
    // A value of -1 means that no factor was written, which differs from a written factor of 0.
    int32_t Duplication;
    DCOperandType OperandType;
    int32_t Length;
    int32_t Scale;
    int32_t Exponent;
    // Qualifies Length, so the two must be read and changed together.
    bool IsBitLength;
    std::string NominalValue;
};

} // namespace tavix::preprocessor
