#pragma once
// Conversion of one DC element by its constant type: which types are translated, and the
// bytes of the types whose nominal value is a text (C, X, B, F, H, D, P, Z).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "common/CommDef.h"
#include "error/TavixErrorCode.h"

namespace tavix::assembler {

// How the nominal value of a constant type becomes the bytes of an element.
enum class ConstantKind {
    TEXT,              // C, X, B, F, H, D, P, Z: the nominal text is converted
    ADDRESS,           // A, Y, V, AD: the value of the nominal expression
    BASE_DISPLACEMENT, // S: base register and displacement
    UNSUPPORTED,       // every other type is refused in DC
};

ConstantKind constantKindOf(DataType type);

// Why a nominal text gives no bytes: the code and detail of the statement's diagnostic.
struct NominalTextError {
    TavixErrorCode code;
    std::string detail;
};

// Fills `element` (len bytes, all zero on entry) from the nominal text of a TEXT constant.
// A text with a character that its type does not allow (CommUtils::findInvalidNominalChar)
// gives no bytes but the error to report.
std::optional<NominalTextError> convertNominalText(DataType type, const std::string& text, uint8_t* element,
                                                   size_t len);

} // namespace tavix::assembler
