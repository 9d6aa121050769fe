#pragma once
// Static helpers shared by the assembler and the virtual machine: the literal slot
// between the assembler's scanner and parser, conversion of data-constant nominal
// values to their stored big-endian bytes, implicit lengths by constant type,
// splitting of colon-separated path variables and unique names.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/CommDef.h"

namespace tavix {

class CommUtils {
public:
    CommUtils() = delete;

    // ---- Literal slot (CommUtilsLiteral.cpp) ---------------------------------------
    // Stores the text of a literal; the slot must be empty, else the program stops with
    // status 255 after "tavixa: literal name already set".
    static void setLiteralName(std::string str);
    // Returns the stored text and empties the slot; an empty slot stops the program with
    // status 255 after "tavixa: literal name not set".
    static std::string getLiteralName();
    // Empties the slot, whatever it holds (a new source starts with no literal pending).
    static void clearLiteralName();

    // ---- Data-constant conversion (CommUtilsConvert.cpp) ----------------------------
    // Capacity rule of convBinary, convHex, convPack and convZoned: at most outputSize bytes
    // are written (the leading bytes of the result; output may be nullptr when outputSize is
    // 0) and the full result length is always returned, so result > outputSize means "cut".
    // A negative length counts as 0. Nothing is ever written outside output[0, outputSize).

    // Binary digits, eight a byte from the left; a remainder of len % 8 digits is
    // right-justified in one more byte. Each group is read up to its first character that
    // is not 0 or 1. Result: len/8 rounded up (0 for an empty string).
    static size_t convBinary(const char* data, int32_t len, uint8_t* output, size_t outputSize);

    // Hexadecimal digits, two a byte; with an odd len the first digit alone makes the first
    // byte. The letters a to f are worth 10 to 15 like A to F; of any other character a code
    // above 64 is worth code - 55, any other code - 48 (codes taken as unsigned bytes;
    // nothing is rejected: a byte is high * 16 + low modulo 256; findInvalidNominalChar
    // tells a text with such characters). Result: (len + 1) / 2.
    static size_t convHex(const char* data, size_t len, uint8_t* output, size_t outputSize);

    // Packed decimal: byte k holds digits 2k and 2k+1; after the last digit the low half of
    // the byte that holds it gets the sign C (sign >= 0) or D (sign < 0). With an even digit
    // count the sign goes into the low half of the byte after the last pair (its high half is
    // left as it was). Result: length/2 + 1, or 0 at the first non-digit (the bytes before
    // the one that would hold it are already written; that one is not touched).
    static size_t convPack(const char* buffer, int32_t length, int32_t sign, uint8_t* packed,
                           size_t outputSize);

    // Zoned decimal: one byte 0x30 + digit per digit, the last 0x70 + digit when sign < 0.
    // Result: length. A non-digit anywhere in buffer[0, length) stops the program with status
    // 255 after "invalid number" (checked before anything is written).
    static size_t convZoned(const char* buffer, int32_t length, int32_t sign, uint8_t* zoned,
                            size_t outputSize);

    // Decimal text (leading white space, optional sign, digits up to the first other
    // character; no digits give 0) stored big-endian, right-aligned, in the field
    // output[0, len): len is both the field length and the capacity of output. Only the
    // last min(len, width) bytes are written; bytes before them are not touched.
    // convHalf: signed 64-bit read (clamped to the 64-bit limits), 16 bits kept.
    static void convHalf(const char* data, size_t len, uint8_t* output);
    // convFull: signed 64-bit read (clamped), 32 bits kept.
    static void convFull(const char* data, size_t len, uint8_t* output);
    // convAddr: unsigned 64-bit read ("-n" is negated modulo 2^64; out of range gives all
    // one bits), 32 bits kept.
    static void convAddr(const char* data, size_t len, uint8_t* output);
    // convDouble: signed 64-bit read (clamped), 64 bits kept.
    static void convDouble(const char* data, size_t len, uint8_t* output);

    // ---- Nominal-value syntax (CommUtilsNominal.cpp) --------------------------------
    // The quoted nominal value of a B, D, F, H, P, X or Z constant without its blanks,
    // which only make it easier to read; the text of any other type unchanged (the
    // blanks of C are characters of the constant).
    static std::string withoutReadingBlanks(const std::string& text, DataType dataTy);
    // Position of the first character of a nominal value that its type does not allow;
    // std::string::npos when the text is sound, text.size() when it ends too early (a
    // sign or exponent without digits). X: hexadecimal digits of either case; B: 0 and 1;
    // P and Z: an optional sign, decimal digits and at most one decimal point; F, H and
    // D: as P, then an optional exponent (E, optional sign, digits). Other types: npos.
    static size_t findInvalidNominalChar(const std::string& text, DataType dataTy);

    // ---- Implicit lengths (CommUtilsElemSize.cpp) ------------------------------------
    // Length of one element: 0 for a dataTy outside the enumeration, 4 for I_TYPE_LABEL,
    // else a nonzero explicit length, else the implicit length of the type computed from
    // nominalValue. A type with no implicit length (G, Q, R, U, CA to LQ, VD to LD, NONE)
    // stops the program with status 255 after "... not implemented" (G) or
    // "... not supported" (the others), even with an explicit length.
    static size_t evaluateElemSize(const std::string& nominalValue, size_t length,
                                   DataType dataTy);

    // ---- Path lists (CommUtilsPath.cpp) ------------------------------------------------
    // For each pair (text, isVariable) in order: a plain pair appends its text; a variable
    // pair appends the pieces of the variable's value split at ":" (an unset variable adds
    // nothing). Empty texts and empty pieces (leading, doubled or trailing ":") are skipped,
    // never taken as the current directory.
    static std::vector<std::string> ParseEnvPath(
        std::vector<std::pair<std::string, bool>> path_list);

    // ---- Character-string conversions (CommUtilsConvert.cpp) -------------------------
    // The caller frees the arrays of convCharToBinary and convCharToHex with delete[].
    // Binary digits padded on the left with 0 to a multiple of eight, eight a byte (first
    // digit in the highest bit; a '1' is a one bit, any other character a zero bit) into a
    // new array of len/8 rounded up bytes.
    static uint8_t* convCharToBinary(const char* data, size_t len);
    // Pairs of hexadecimal digits (values as convHex) into a new array of len/2 bytes; an
    // odd len stops the program with status 255 after "... (len % 2) == 0".
    static uint8_t* convCharToHex(const char* data, size_t len);
    // Writes exactly `bytes` bytes (the capacity of packed) from 2 * bytes - 1 digits; the
    // last byte's low half is the sign: C (sign > 0), D (sign < 0), F (sign == 0). False at
    // the first non-digit (a terminating NUL included): the bytes before the one that would
    // hold it are written.
    static bool convCharToPacked(const char* buffer, int32_t sign, uint8_t* packed, size_t bytes);
    // Writes exactly `bytes` bytes (the capacity of zoned) as convZoned from `bytes` digits;
    // false at the first non-digit (a terminating NUL included), bytes before it written.
    static bool convCharToZoned(const char* buffer, int32_t sign, uint8_t* zoned, size_t bytes);

    // ---- Unique names (CommUtilsLiteral.cpp) ----------------------------------------
    // ".<name>#<counter>" (counter from 0, one more each call), cut at 1023 characters, in a
    // static area that the next call reuses.
    static const char* getUniqueName(const std::string& name);

private:
    static std::string LiteralName; // the literal slot; empty: no literal stored
};

} // namespace tavix
