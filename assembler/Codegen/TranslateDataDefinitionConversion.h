#pragma once
// Conversion of one DC element by its constant type: which types are translated, and the
// bytes of the types whose nominal value is a text (C, X, B, F, H, D, P, Z).
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/CommDef.h"

namespace tavix {

// How the nominal value of a constant type becomes the bytes of an element.
enum class ConstantKind {
    TEXT,              // C, X, B, F, H, D, P, Z: the nominal text is converted
    ADDRESS,           // A, Y, V, AD: the value of the nominal expression
    BASE_DISPLACEMENT, // S: base register and displacement
    UNSUPPORTED,       // every other type is refused in DC
};

ConstantKind constantKindOf(DataType type);

// Fills `element` (len bytes, all zero on entry) from the nominal text of a TEXT constant.
// Returns false when a packed constant holds a character that is not a decimal digit;
// `packedDigits` then holds the padded digit string. A zoned constant with such a
// character ends the run (the zoned conversion does).
bool convertNominalText(DataType type, const std::string& text, uint8_t* element, size_t len,
                        std::string& packedDigits);

} // namespace tavix
