// Implicit lengths of data constants by type.
#include "common/CommUtils.h"

#include <algorithm>
#include <string>

#include "common/CommFatal.h"

namespace tavix {

namespace {

// Names of the types, indexed by DataType, for the messages.
constexpr const char* typeNames[] = {
    "C",  "G",  "X",  "B",  "F",  "L",  "H",  "E",  "D",  "P",  "Z",  "A",  "Y",  "S",
    "V",  "J",  "Q",  "R",  "U",  "CA", "CE", "CU", "EH", "EB", "ED", "DH", "DB", "DD",
    "LH", "LB", "LQ", "FD", "AD", "VD", "JD", "QD", "QY", "RD", "SY", "LD", "LABEL", "NONE",
};
// Catches a type added without a name, but checks only the count, not the order.
static_assert(sizeof typeNames / sizeof typeNames[0] == I_TYPE_NONE + 1);

// Being noreturn, it lets the switch cases that call it end without a break. The caller must have
// range-checked dataTy, which indexes typeNames.
[[noreturn]] void noImplicitLength(DataType dataTy, const char* what)
{
    const std::string message =
        std::string("tavixa: data type ") + typeNames[dataTy] + " " + what;
    detail::commFatal(message.c_str());
}

// Length of a decimal nominal text without its leading sign and its decimal point: the
// point only sets the scale.
size_t digitsLength(const std::string& text)
{
    // "-12.5" has 5 characters; less the sign and the point, 3 remain.
    size_t length = text.size();
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        --length;
    }
    if (text.find('.') != std::string::npos) {
        --length;
    }
    return length;
}

} // namespace

size_t CommUtils::evaluateElemSize(const std::string& nominalValue, size_t length,
                                   DataType dataTy)
{
    // This must come first, since the error path uses dataTy as an array index.
    if (dataTy < I_TYPE_C || dataTy > I_TYPE_NONE) {
        return 0;
    }
    if (dataTy == I_TYPE_LABEL) {
        return 4;
    }
    // Unsupported types are rejected before the explicit length is looked at, so giving a length
    // does not make them acceptable.
    switch (dataTy) {
    case I_TYPE_G:
        noImplicitLength(dataTy, "not implemented");
    case I_TYPE_Q: case I_TYPE_R: case I_TYPE_U:
    case I_TYPE_CA: case I_TYPE_CE: case I_TYPE_CU:
    case I_TYPE_EH: case I_TYPE_EB: case I_TYPE_ED:
    case I_TYPE_DH: case I_TYPE_DB: case I_TYPE_DD:
    case I_TYPE_LH: case I_TYPE_LB: case I_TYPE_LQ:
    case I_TYPE_VD: case I_TYPE_JD: case I_TYPE_QD: case I_TYPE_QY:
    case I_TYPE_RD: case I_TYPE_SY: case I_TYPE_LD:
    case I_TYPE_NONE:
        noImplicitLength(dataTy, "not supported");
    default:
        break;
    }
    if (length != 0) {
        return length;
    }
    const size_t n = nominalValue.size();
    // Only the types with an implicit length get here, with length 0. An empty text still yields
    // at least one byte.
    switch (dataTy) {
    case I_TYPE_C:
        return n == 0 ? 1 : n;
    case I_TYPE_X:
        // Two digits fill a byte and an odd one takes its own: "ABC" gives (3 + 1) / 2 = 2.
        return n == 0 ? 1 : (n + 1) / 2;
    case I_TYPE_B:
        // Nine binary digits give (9 + 7) / 8 = 2 bytes.
        return n == 0 ? 1 : (n + 7) / 8;
    case I_TYPE_P:
        // The sign takes half a byte: 3 digits fit in 3 / 2 + 1 = 2 bytes, while 4 digits need 3.
        return digitsLength(nominalValue) / 2 + 1;
    case I_TYPE_Z:
        // One byte per digit; the minimum covers a text that is empty or only a sign.
        return std::max<size_t>(digitsLength(nominalValue), 1);
    case I_TYPE_H: case I_TYPE_Y: case I_TYPE_S:
        return 2;
    case I_TYPE_F: case I_TYPE_E: case I_TYPE_A: case I_TYPE_V: case I_TYPE_J:
    case I_TYPE_AD:
        return 4;
    case I_TYPE_L: case I_TYPE_D: case I_TYPE_FD:
        return 8;
    default:
        return 0; // not reached: every other type was handled above
    }
}

} // namespace tavix
