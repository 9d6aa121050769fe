#pragma once
// Reading one operand of a machine instruction into the numeric fields of its format:
// registers, masks, immediates, relative offsets and the displacement, index, length and
// base of storage operands. Malformed operands and values that do not fit their fields
// are reported to the error handler; the operand encoders of ASMGenerator combine these
// readers per format.
#include <cstdint>
#include <optional>
#include <string>

namespace tavix::assembler {

class ASMNode;
class Evaluator;
class Expression;
class Instruction;
class Module;
class Operand;
class Section;

// Signed: evalAbsoluteExprToInt64; Unsigned: evalAbsoluteExprToUInt64 (0..256).
enum class Evaluation { Signed, Unsigned };

// Width of the displacement field: 12 bits (0..4095) or the signed 20 bits of the
// long-displacement formats.
enum class Displacement { Short, Long };

// Whether an implicit address resolves through the section bound to its qualifier.
enum class Qualifier { Honoured, Ignored };

// What an S(L) operand with an absolute address reports.
enum class AbsoluteWithLength { LengthNotSet, Invalid };

class OperandFieldReader {
public:
    OperandFieldReader(Evaluator& evaluator, Module& module, Instruction& instruction,
                       Displacement displacement = Displacement::Short);

    // Register, mask and immediate fields take the form e1 only. They return false when the
    // operand's shape is rejected, which ends the encoding of the statement; a null operand
    // leaves the output as it is and returns true.
    bool readRegister(const Operand* operand, uint8_t* out, Evaluation evaluation, const char* field);
    bool readMask(const Operand* operand, uint8_t* out, Evaluation evaluation, const char* field);
    // An immediate outside what its bits hold as a signed or unsigned number is a warning;
    // its low bits are kept.
    template <typename T>
    bool readImmediate(const Operand* operand, T* out, Evaluation evaluation, int bits, const char* field);
    // Halfword distance from the statement; it must fit the field's bits.
    template <typename T>
    bool readRelative(const Operand* operand, T* out, int bits, const char* field);

    // Storage operands: D(B); D(X,B) with S(X); D(L,B) with S(L). A rejected storage operand
    // does not end the encoding. lengthBits is 8 (lengths up to 256) or 4 (up to 16).
    template <typename D>
    void readAddress(const Operand* operand, D* displacement, uint8_t* base, Qualifier qualifier,
                     const char* displacementField, const char* baseField);
    void readIndexedAddress(const Operand* operand, int32_t* displacement, uint8_t* index, uint8_t* base);
    void readAddressWithLength(const Operand* operand, int32_t* displacement, uint8_t* lengthCode,
                               uint8_t* base, int lengthBits, AbsoluteWithLength absolute,
                               const char* displacementField, const char* lengthField, const char* baseField);

private:
    // An implicit address: its value and, when relocatable, the section whose USING
    // entries resolve it, with the base register and displacement they give (looked up
    // once: an address no USING covers is reported once).
    struct ImplicitAddress {
        enum class Kind { Absolute, Relocatable, Unresolved } kind = Kind::Unresolved;
        int64_t value = 0;
        Section* section = nullptr; // null when relocatable but no section is known
        uint8_t base = 0;
        int64_t displacement = 0;   // the value itself when no USING resolves it
    };

    const Expression* expressionAt(const Operand* operand, int index) const;
    // e1 of an operand written as e1; otherwise CODEGEN_EXPRESSION_INVALID and nothing.
    std::optional<int64_t> readSingleValue(const Operand* operand, Evaluation evaluation);
    int64_t evaluate(const Expression* expression, Evaluation evaluation);

    ImplicitAddress locate(const Operand* operand, Qualifier qualifier);

    // Range checks; each reports and returns false when the value does not fit.
    bool checkRegister(int64_t value, const Expression* at, const char* field);
    bool checkDisplacement(int64_t value, const ASMNode* at, const char* field);
    void checkLength(uint64_t length, int lengthBits, const ASMNode* at, const char* field);

    template <typename D>
    void storeDisplacement(int64_t value, D* out, const ASMNode* at, const char* field);
    void storeRegister(int64_t value, uint8_t* out, const Expression* at, const char* field);

    Evaluator& evaluator;
    Module& module;
    Instruction& instruction;
    Displacement displacementWidth;
};

// "<field> <value> IS OUTSIDE <low>..<high>", the detail of the range messages.
std::string outsideRangeText(const char* field, int64_t value, int64_t low, int64_t high);
// "<mnemonic> NEEDS <count> OPERAND(S)", the detail for a statement with too few operands.
std::string operandsNeededText(const std::string& mnemonic, int count);

} // namespace tavix::assembler
