/*
 * Turns the parsed expressions of one operand into the numbers an instruction format stores. A
 * public reader first classifies the operand by its expression count, then evaluates explicit
 * fields directly or sends an implicit address through locate, which picks the section, base
 * register and displacement. Range checks report to the shared error handler but do not stop the
 * store, so one pass can report several faults in a statement. Rejected shapes and unresolved
 * addresses leave the outputs as the caller set them, so callers should initialise those first.
 * Evaluator, module, instruction and displacement width are fixed at construction and shared by
 * the readers.
 */
#include "assembler/Codegen/TranslateOperandFields.h"

#include "assembler/AST/Instruction.h"
#include "assembler/AST/Module.h"
#include "assembler/AST/Operand.h"
#include "assembler/AST/Section.h"
#include "assembler/AST/SimpleExpression.h"
#include "assembler/Codegen/Evaluator.h"
#include "error/TavixErrorHandler.h"

namespace tavix::assembler {

namespace {

// Registers and masks share this limit, the highest value four bits can hold.
constexpr int64_t kRegisterHigh = 15;
constexpr int64_t kShortDisplacementHigh = 4095;
// A signed 20-bit field runs from -2^19 to 2^19 - 1.
constexpr int64_t kLongDisplacementLow = -524288;
constexpr int64_t kLongDisplacementHigh = 524287;

TavixErrorHandler& errors()
{
    return *TavixErrorHandler::getErrorHandler();
}

// Expressions an operand of this shape holds: e1, e1(e2), e1(e2,e3).
int expressionCountOfShape(OperandType type)
{
    // The operand type alone decides the count here; shapeOf then confirms that the expressions
    // are really there.
    switch (type) {
    case I_OPER_E:
        return 1;
    case I_OPER_EE:
        return 2;
    case I_OPER_EEE:
        return 3;
    default:
        return 0;
    }
}

// The expression count of the operand's shape; 0 when it is no address or value shape or
// when the expressions are missing.
int shapeOf(const Operand* operand)
{
    const int count = expressionCountOfShape(operand->getOperandType());
    const ExpressionVec* expressions = operand->getExpressionVec();
    // Only a vector that is too short is refused; expressions beyond the count are ignored.
    if (count == 0 || expressions == nullptr || expressions->size() < static_cast<size_t>(count)) {
        return 0;
    }
    // A null entry makes the whole operand shapeless, so code that has seen a non-zero count may
    // dereference that many expressions without testing them.
    for (int i = 0; i < count; ++i) {
        if ((*expressions)[i] == nullptr) {
            return 0;
        }
    }
    return count;
}

// The operand itself is passed as the place of the error, since no single expression can be
// blamed, and the detail text stays empty.
void rejectShape(const Operand* operand)
{
    errors().pushError(CODEGEN_EXPRESSION_INVALID, operand, std::string());
}

const char* const kAbsoluteNeedsExplicitForm = "AN ABSOLUTE ADDRESS NEEDS THE FORM D(L,B)";

// A relocatable address that no USING register covers was reported by the lookups; its
// displacement (the address itself) is not reported again.
bool displacementToCheck(bool relocatable, uint8_t base)
{
    // With base 0, a relocatable 70000 is skipped here, while an absolute 5000 still goes on to
    // the range check and fails against 4095 in the short form.
    return !relocatable || base != 0;
}

} // namespace

// For example, field R1 with value 16 and limits 0 and 15 gives "R1 16 IS OUTSIDE 0..15".
std::string outsideRangeText(const char* field, int64_t value, int64_t low, int64_t high)
{
    return std::string(field) + " " + std::to_string(value) + " IS OUTSIDE " + std::to_string(low) + ".." +
           std::to_string(high);
}

// Only a count of exactly 1 takes the singular, so 0 and 2 both read OPERANDS.
std::string operandsNeededText(const std::string& mnemonic, int count)
{
    return mnemonic + " NEEDS " + std::to_string(count) + (count == 1 ? " OPERAND" : " OPERANDS");
}

// The evaluator, module and instruction are kept as references, so they must outlive the reader.
OperandFieldReader::OperandFieldReader(Evaluator& evaluator, Module& module, Instruction& instruction,
                                       Displacement displacement)
    : evaluator(evaluator), module(module), instruction(instruction), displacementWidth(displacement)
{
}

// Does no checking of its own: call it only after shapeOf has returned a count greater than index.
const Expression* OperandFieldReader::expressionAt(const Operand* operand, int index) const
{
    return (*operand->getExpressionVec())[index];
}

int64_t OperandFieldReader::evaluate(const Expression* expression, Evaluation evaluation)
{
    // The statement's own location counter goes along with the expression in both modes.
    const int64_t lc = instruction.getLocationCounterInt();
    if (evaluation == Evaluation::Unsigned) {
        // The unsigned result travels as int64_t so that both modes share one return type and the
        // same range checks; length readers cast it back.
        return static_cast<int64_t>(evaluator.evalAbsoluteExprToUInt64(expression, lc));
    }
    return evaluator.evalAbsoluteExprToInt64(expression, lc);
}

// An empty result means the shape was rejected and already reported. A value that is merely out of
// range is still returned, and the caller checks it.
std::optional<int64_t> OperandFieldReader::readSingleValue(const Operand* operand, Evaluation evaluation)
{
    if (shapeOf(operand) != 1) {
        rejectShape(operand);
        return std::nullopt;
    }
    return evaluate(expressionAt(operand, 0), evaluation);
}

// Takes the full 64-bit value, because a check after narrowing to uint8_t would let 256 pass as 0.
bool OperandFieldReader::checkRegister(int64_t value, const Expression* at, const char* field)
{
    if (value < 0 || value > kRegisterHigh) {
        errors().pushError(CODEGEN_INVALID_REGISTER_NUMBER, at, outsideRangeText(field, value, 0, kRegisterHigh));
        return false;
    }
    return true;
}

// The verdict of the check is deliberately dropped: the error is on record, and storing anyway
// lets the caller go on to the remaining fields.
void OperandFieldReader::storeRegister(int64_t value, uint8_t* out, const Expression* at, const char* field)
{
    checkRegister(value, at, field);
    *out = static_cast<uint8_t>(value);
}

bool OperandFieldReader::checkDisplacement(int64_t value, const ASMNode* at, const char* field)
{
    // The same value can pass or fail by width: -8 fits the long form but is outside 0..4095 in
    // the short one.
    const bool isLong = displacementWidth == Displacement::Long;
    const int64_t low = isLong ? kLongDisplacementLow : 0;
    const int64_t high = isLong ? kLongDisplacementHigh : kShortDisplacementHigh;
    if (value < low || value > high) {
        errors().pushError(CODEGEN_EXPRESSION_INVALID, at, outsideRangeText(field, value, low, high));
        return false;
    }
    return true;
}

// D is the caller's field type. The check runs on the 64-bit value before the cast narrows it.
template <typename D>
void OperandFieldReader::storeDisplacement(int64_t value, D* out, const ASMNode* at, const char* field)
{
    checkDisplacement(value, at, field);
    *out = static_cast<D>(value);
}

void OperandFieldReader::checkLength(uint64_t length, int lengthBits, const ASMNode* at, const char* field)
{
    // Eight-bit length fields take up to 256, which the evaluator already enforces.
    constexpr uint64_t kShortLengthHigh = 16;
    if (lengthBits == 4 && length > kShortLengthHigh) {
        errors().pushError(CODEGEN_OPERAND_LENGTH_OVER_16, at,
                           outsideRangeText(field, static_cast<int64_t>(length), 0, kShortLengthHigh));
    }
}

// True means only that the shape was acceptable or the operand absent; a register such as 16 is
// reported, yet still stored and answered with true.
bool OperandFieldReader::readRegister(const Operand* operand, uint8_t* out, Evaluation evaluation, const char* field)
{
    if (operand == nullptr) {
        return true;
    }
    const std::optional<int64_t> value = readSingleValue(operand, evaluation);
    if (!value) {
        return false;
    }
    storeRegister(*value, out, expressionAt(operand, 0), field);
    return true;
}

bool OperandFieldReader::readMask(const Operand* operand, uint8_t* out, Evaluation evaluation, const char* field)
{
    if (operand == nullptr) {
        return true;
    }
    const std::optional<int64_t> value = readSingleValue(operand, evaluation);
    if (!value) {
        return false;
    }
    // Same limits as a register but its own message code, which is why checkRegister is not
    // reused.
    if (*value < 0 || *value > kRegisterHigh) {
        errors().pushError(CODEGEN_INVALID_MASK_FIELD, expressionAt(operand, 0),
                           outsideRangeText(field, *value, 0, kRegisterHigh));
    }
    *out = static_cast<uint8_t>(*value);
    return true;
}

// The accepted range follows bits, not the width of T. bits must be at least 1, because the signed
// lower limit shifts by bits - 1.
template <typename T>
bool OperandFieldReader::readImmediate(const Operand* operand, T* out, Evaluation evaluation, int bits,
                                       const char* field)
{
    if (operand == nullptr) {
        return true;
    }
    const std::optional<int64_t> value = readSingleValue(operand, evaluation);
    if (!value) {
        return false;
    }
    // Either reading of the bits is accepted: signed from -2^(bits-1), unsigned up to 2^bits - 1.
    const int64_t low = evaluation == Evaluation::Unsigned ? 0 : -(int64_t{1} << (bits - 1));
    // With 8 bits, signed evaluation accepts -128..255 and unsigned accepts 0..255. Thus -1 and
    // 255 both pass and yield the same byte, X'FF'.
    const int64_t high = (int64_t{1} << bits) - 1;
    if (*value < low || *value > high) {
        errors().pushWarning(CODEGEN_EXPRESSION_INVALID, expressionAt(operand, 0),
                             outsideRangeText(field, *value, low, high) + ", ITS LOW " + std::to_string(bits) +
                                 " BITS ARE USED");
    }
    *out = static_cast<T>(*value);
    return true;
}

// Goes to the evaluator directly instead of through readSingleValue, because the target is an
// address relative to the statement and not an absolute value.
template <typename T>
bool OperandFieldReader::readRelative(const Operand* operand, T* out, int bits, const char* field)
{
    if (operand == nullptr) {
        return true;
    }
    if (shapeOf(operand) != 1) {
        rejectShape(operand);
        return false;
    }
    const Expression* target = expressionAt(operand, 0);
    // The call needs these two as outputs, but their results are not used here.
    int8_t relocCnt = 0;
    std::string sectionName;
    const int64_t halfwords = evaluator.evalRelativeExprToInt(target, relocCnt, sectionName, &instruction);
    // Unlike an immediate, the distance is strictly signed: 16 bits allow -32768..32767 halfwords,
    // so 40000 is an error.
    const int64_t low = -(int64_t{1} << (bits - 1));
    const int64_t high = (int64_t{1} << (bits - 1)) - 1;
    if (halfwords < low || halfwords > high) {
        errors().pushError(CODEGEN_INVALID_RELATIVE_ADDRESS, target,
                           outsideRangeText(field, halfwords, low, high) + " HALFWORDS");
    }
    *out = static_cast<T>(halfwords);
    return true;
}

// Resolves the first expression as an address written without an explicit base. The result's kind
// tells callers whether the other members may be used; the operand must already have passed
// shapeOf.
OperandFieldReader::ImplicitAddress OperandFieldReader::locate(const Operand* operand, Qualifier qualifier)
{
    ImplicitAddress address;
    int8_t relocCnt = 0;
    std::string sectionName;
    address.value = evaluator.evalRelocExprToInt(expressionAt(operand, 0), relocCnt, sectionName, &instruction);
    // Start from the plain value, so that an absolute address, or one without a section, keeps it
    // as displacement with base 0.
    address.displacement = address.value;
    if (relocCnt == 0) {
        address.kind = ImplicitAddress::Kind::Absolute;
        return address;
    }
    if (relocCnt != 1) {
        // An invalid combination of addresses, reported by the evaluator.
        address.kind = ImplicitAddress::Kind::Unresolved;
        return address;
    }
    address.kind = ImplicitAddress::Kind::Relocatable;
    const SimpleExpression* written = operand->getQualifier();
    // A written qualifier replaces the section that the expression itself named; without one, or
    // when the caller ignores qualifiers, the expression's section is used.
    if (qualifier == Qualifier::Honoured && written != nullptr) {
        const std::string name = written->getSimpleString();
        address.section = module.findSectionByQualifier(name);
        if (address.section == nullptr) {
            errors().pushSevere(CODEGEN_BASE_REGISTER_NOT_SET, operand, name);
        }
    } else {
        address.section = module.findSectionByName(sectionName);
        // The kind stays Relocatable after this report, so the zero base keeps displacementToCheck
        // from adding a second message for the same operand.
        if (address.section == nullptr) {
            errors().pushSevere(CODEGEN_BASE_REGISTER_NOT_SET, operand, sectionName);
        }
    }
    if (address.section != nullptr) {
        // The displacement is the distance from the start that the chosen register covers: address
        // 4112 with start 4096 gives 16. Subtracting as uint32_t makes the difference wrap instead
        // of overflowing, and the cast to int32_t turns a wrapped result negative.
        const Section::BaseChoice choice = address.section->findBase(address.value, operand);
        address.base = choice.regNo;
        address.displacement =
            static_cast<int32_t>(static_cast<uint32_t>(address.value) - static_cast<uint32_t>(choice.start));
    }
    return address;
}

// Handles operands that have no index or length, so a single parenthesised expression is the base
// register. Three expressions are rejected.
template <typename D>
void OperandFieldReader::readAddress(const Operand* operand, D* displacement, uint8_t* base, Qualifier qualifier,
                                     const char* displacementField, const char* baseField)
{
    if (operand == nullptr) {
        return;
    }
    switch (shapeOf(operand)) {
    case 1: {
        const ImplicitAddress address = locate(operand, qualifier);
        // The evaluator has reported the fault, so displacement and base are left alone.
        if (address.kind == ImplicitAddress::Kind::Unresolved) {
            return;
        }
        const int64_t value = address.displacement;
        *base = address.base;
        const bool relocatable = address.kind == ImplicitAddress::Kind::Relocatable;
        if (displacementToCheck(relocatable, *base)) {
            checkDisplacement(value, expressionAt(operand, 0), displacementField);
        }
        *displacement = static_cast<D>(value);
        return;
    }
    case 2:
        storeDisplacement(evaluate(expressionAt(operand, 0), Evaluation::Signed), displacement,
                          expressionAt(operand, 0), displacementField);
        storeRegister(evaluate(expressionAt(operand, 1), Evaluation::Signed), base, expressionAt(operand, 1),
                      baseField);
        return;
    default:
        rejectShape(operand);
        return;
    }
}

// Here a single parenthesised expression is the index and not the base; the base then comes from
// locate. Only the three-expression form names both explicitly.
void OperandFieldReader::readIndexedAddress(const Operand* operand, int32_t* displacement, uint8_t* index,
                                            uint8_t* base)
{
    if (operand == nullptr) {
        return;
    }
    const int shape = shapeOf(operand);
    if (shape == 1 || shape == 2) {
        const ImplicitAddress address = locate(operand, Qualifier::Honoured);
        if (address.kind == ImplicitAddress::Kind::Unresolved) {
            return;
        }
        const int64_t value = address.displacement;
        // The index is written in both branches, so a value left from earlier cannot survive when
        // none is coded.
        if (shape == 2) {
            storeRegister(evaluate(expressionAt(operand, 1), Evaluation::Signed), index, expressionAt(operand, 1),
                          "X2");
        } else {
            *index = 0;
        }
        *base = address.base;
        const bool relocatable = address.kind == ImplicitAddress::Kind::Relocatable;
        if (displacementToCheck(relocatable, *base)) {
            checkDisplacement(value, expressionAt(operand, 0), "D2");
        }
        *displacement = static_cast<int32_t>(value);
        return;
    }
    if (shape == 3) {
        // Fields are evaluated in the order they are written, so their messages come out in that
        // order too.
        storeDisplacement(evaluate(expressionAt(operand, 0), Evaluation::Signed), displacement,
                          expressionAt(operand, 0), "D2");
        storeRegister(evaluate(expressionAt(operand, 1), Evaluation::Signed), index, expressionAt(operand, 1), "X2");
        storeRegister(evaluate(expressionAt(operand, 2), Evaluation::Signed), base, expressionAt(operand, 2), "B2");
        return;
    }
    rejectShape(operand);
}

// The second expression is a length, and without one the length is taken from the size of the
// addressed operand. An absolute address is accepted only when the base is written out.
void OperandFieldReader::readAddressWithLength(const Operand* operand, int32_t* displacement, uint8_t* lengthCode,
                                               uint8_t* base, int lengthBits, AbsoluteWithLength absolute,
                                               const char* displacementField, const char* lengthField,
                                               const char* baseField)
{
    if (operand == nullptr) {
        return;
    }
    // The field holds the length minus one: 1 becomes 0 and 256 becomes 255. Length 0 is also
    // stored as 0, since subtracting would wrap around to 255.
    const auto storeLength = [&](uint64_t length, const ASMNode* at) {
        checkLength(length, lengthBits, at, lengthField);
        *lengthCode = static_cast<uint8_t>(length == 0 ? 0 : length - 1);
    };
    const int shape = shapeOf(operand);
    if (shape == 1 || shape == 2) {
        const ImplicitAddress address = locate(operand, Qualifier::Honoured);
        if (address.kind == ImplicitAddress::Kind::Unresolved) {
            return;
        }
        if (address.kind == ImplicitAddress::Kind::Absolute) {
            // Only an address with a written length can get the length-not-set message; a bare
            // absolute address always gets the explicit-form text.
            if (shape == 2 && absolute == AbsoluteWithLength::LengthNotSet) {
                errors().pushSevere(CODEGEN_OPERATION1_LENGTH_NOT_SET, operand, std::string());
            } else {
                errors().pushError(CODEGEN_EXPRESSION_INVALID, operand, std::string(kAbsoluteNeedsExplicitForm));
            }
            return;
        }
        const int64_t value = address.displacement;
        const Expression* addressExpression = expressionAt(operand, 0);
        if (shape == 2) {
            const Expression* lengthExpression = expressionAt(operand, 1);
            storeLength(static_cast<uint64_t>(evaluate(lengthExpression, Evaluation::Unsigned)), lengthExpression);
        } else {
            storeLength(evaluator.evalOperandSize(addressExpression), addressExpression);
        }
        *base = address.base;
        // Relocatable is passed as a constant because the absolute and unresolved kinds have
        // already returned above.
        if (displacementToCheck(true, *base)) {
            checkDisplacement(value, addressExpression, displacementField);
        }
        *displacement = static_cast<int32_t>(value);
        return;
    }
    if (shape == 3) {
        storeDisplacement(evaluate(expressionAt(operand, 0), Evaluation::Signed), displacement,
                          expressionAt(operand, 0), displacementField);
        storeLength(static_cast<uint64_t>(evaluate(expressionAt(operand, 1), Evaluation::Unsigned)),
                    expressionAt(operand, 1));
        storeRegister(evaluate(expressionAt(operand, 2), Evaluation::Signed), base, expressionAt(operand, 2),
                      baseField);
        return;
    }
    rejectShape(operand);
}

// The template bodies are visible only in this file, so other files can link only against the
// types listed here. A call with a new field type needs its own line.
template bool OperandFieldReader::readImmediate(const Operand*, int8_t*, Evaluation, int, const char*);
template bool OperandFieldReader::readImmediate(const Operand*, uint8_t*, Evaluation, int, const char*);
template bool OperandFieldReader::readImmediate(const Operand*, int16_t*, Evaluation, int, const char*);
template bool OperandFieldReader::readImmediate(const Operand*, int32_t*, Evaluation, int, const char*);
template bool OperandFieldReader::readRelative(const Operand*, int16_t*, int, const char*);
template bool OperandFieldReader::readRelative(const Operand*, int32_t*, int, const char*);
template void OperandFieldReader::readAddress(const Operand*, int16_t*, uint8_t*, Qualifier, const char*,
                                              const char*);
template void OperandFieldReader::readAddress(const Operand*, int32_t*, uint8_t*, Qualifier, const char*,
                                              const char*);

} // namespace tavix::assembler
