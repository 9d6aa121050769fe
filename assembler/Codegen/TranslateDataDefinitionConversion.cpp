#include "assembler/Codegen/TranslateDataDefinitionConversion.h"

#include <algorithm>
#include <vector>

#include "common/CommUtils.h"

namespace tavix::assembler {

namespace {

// Copies `bytes` right-aligned into the element: fewer bytes leave zeros in front, more
// lose their leftmost bytes.
void placeRightAligned(const std::vector<uint8_t>& bytes, uint8_t* element, size_t len) {
    const size_t kept = std::min(bytes.size(), len);
    std::copy(bytes.end() - static_cast<std::ptrdiff_t>(kept), bytes.end(), element + (len - kept));
}

void convertCharacter(const std::string& text, uint8_t* element, size_t len) {
    for (size_t i = 0; i < len; ++i) {
        element[i] = i < text.size() ? static_cast<uint8_t>(text[i]) : 0x20;
    }
}

void convertHexadecimal(const std::string& text, uint8_t* element, size_t len) {
    std::vector<uint8_t> bytes((text.size() + 1) / 2);
    CommUtils::convHex(text.data(), text.size(), bytes.data(), bytes.size());
    placeRightAligned(bytes, element, len);
}

// The digits are padded on the left to whole bytes first, so that B'111111111' is the
// number 511 (01 FF) and not eight digits followed by one.
void convertBinary(const std::string& text, uint8_t* element, size_t len) {
    const std::string digits = std::string((8 - text.size() % 8) % 8, '0') + text;
    std::vector<uint8_t> bytes(digits.size() / 8);
    CommUtils::convBinary(digits.data(), static_cast<int32_t>(digits.size()), bytes.data(), bytes.size());
    placeRightAligned(bytes, element, len);
}

// The digits of a decimal text and their sign: a leading "-" is negative, a leading "+"
// positive; the sign character and the decimal point (which only sets the scale) are
// removed.
struct DecimalDigits {
    std::string digits;
    int32_t sign = 1;
};

DecimalDigits decimalDigits(const std::string& text) {
    DecimalDigits result{text};
    std::string& digits = result.digits;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        result.sign = digits.front() == '-' ? -1 : 1;
        digits.erase(0, 1);
    }
    if (const size_t point = digits.find('.'); point != std::string::npos) {
        digits.erase(point, 1);
    }
    return result;
}

// Pads with "0" on the left to `places` digits, or keeps the rightmost `places` digits.
std::string fitDigits(const std::string& digits, size_t places) {
    if (digits.size() < places) {
        return std::string(places - digits.size(), '0') + digits;
    }
    return digits.substr(digits.size() - places);
}

void convertPacked(const std::string& text, uint8_t* element, size_t len) {
    const DecimalDigits decimal = decimalDigits(text);
    const std::string fitted = fitDigits(decimal.digits, 2 * len - 1);
    CommUtils::convPack(fitted.c_str(), static_cast<int32_t>(fitted.size()), decimal.sign, element, len);
}

void convertZoned(const std::string& text, uint8_t* element, size_t len) {
    const DecimalDigits decimal = decimalDigits(text);
    const std::string fitted = fitDigits(decimal.digits, len);
    CommUtils::convZoned(fitted.c_str(), static_cast<int32_t>(fitted.size()), decimal.sign, element, len);
}

// What the type's nominal values are made of, for the diagnostic of a wrong character.
const char* digitsOfType(DataType type) {
    switch (type) {
    case I_TYPE_X:
        return "HEXADECIMAL DIGITS";
    case I_TYPE_B:
        return "BINARY DIGITS";
    default:
        return "A DECIMAL NUMBER";
    }
}

std::optional<NominalTextError> checkNominalText(DataType type, const std::string& text) {
    const size_t at = CommUtils::findInvalidNominalChar(text, type);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    std::string detail = at < text.size()
                             ? "'" + std::string(1, text[at]) + "' IN NOMINAL VALUE '" + text + "' IS NOT ALLOWED"
                             : "NOMINAL VALUE '" + text + "' ENDS EARLY";
    detail += std::string(": ") + digitsOfType(type) + " EXPECTED";
    const bool decimal = type == I_TYPE_P || type == I_TYPE_Z;
    return NominalTextError{decimal ? CODEGEN_INVALID_PACK_DIGIT : CODEGEN_EXPRESSION_INVALID, detail};
}

} // namespace

ConstantKind constantKindOf(DataType type) {
    switch (type) {
    case I_TYPE_C:
    case I_TYPE_X:
    case I_TYPE_B:
    case I_TYPE_F:
    case I_TYPE_H:
    case I_TYPE_D:
    case I_TYPE_P:
    case I_TYPE_Z:
        return ConstantKind::TEXT;
    case I_TYPE_A:
    case I_TYPE_Y:
    case I_TYPE_V:
    case I_TYPE_AD:
        return ConstantKind::ADDRESS;
    case I_TYPE_S:
        return ConstantKind::BASE_DISPLACEMENT;
    default:
        return ConstantKind::UNSUPPORTED;
    }
}

std::optional<NominalTextError> convertNominalText(DataType type, const std::string& text, uint8_t* element,
                                                   size_t len) {
    if (std::optional<NominalTextError> error = checkNominalText(type, text)) {
        return error;
    }
    if (len == 0) {
        return std::nullopt;
    }
    switch (type) {
    case I_TYPE_C:
        convertCharacter(text, element, len);
        break;
    case I_TYPE_X:
        convertHexadecimal(text, element, len);
        break;
    case I_TYPE_B:
        convertBinary(text, element, len);
        break;
    case I_TYPE_F:
        CommUtils::convFull(text.c_str(), len, element);
        break;
    case I_TYPE_H:
        CommUtils::convHalf(text.c_str(), len, element);
        break;
    case I_TYPE_D:
        CommUtils::convDouble(text.c_str(), len, element);
        break;
    case I_TYPE_P:
        convertPacked(text, element, len);
        break;
    case I_TYPE_Z:
        convertZoned(text, element, len);
        break;
    default:
        break;
    }
    return std::nullopt;
}

} // namespace tavix::assembler
