#pragma once
// Typed message arguments and the safe printf-style formatter of the coded
// messages.
//
// The handler's push, print and assert templates convert each caller argument
// to a TavixFormatArg (text, signed integer, unsigned integer or character)
// and hand the array to tavixFormatMessage, which walks the message format and
// takes the next value for each placeholder. No C varargs are involved: a
// missing value prints as empty text (%s, %c) or 0 (numeric conversions),
// extra values are ignored, and a value of another type than the placeholder
// expects is printed in its own natural form. The result is cut at
// TAVIX_MAX_MESSAGE_LENGTH characters.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "error/TavixErrorApi.h"

namespace tavix {

// Longest formatted message text; longer output is cut.
inline constexpr std::size_t TAVIX_MAX_MESSAGE_LENGTH = 511;

class TavixFormatArg {
public:
    enum class Kind : uint8_t { Text, Signed, Unsigned, Char };

    static constexpr TavixFormatArg text(std::string_view value) { return TavixFormatArg(Kind::Text, value, 0, 0); }
    static constexpr TavixFormatArg signedInt(int64_t value) { return TavixFormatArg(Kind::Signed, {}, value, 0); }
    static constexpr TavixFormatArg unsignedInt(uint64_t value) {
        return TavixFormatArg(Kind::Unsigned, {}, 0, value);
    }
    static constexpr TavixFormatArg character(char value) {
        return TavixFormatArg(Kind::Char, {}, 0, static_cast<unsigned char>(value));
    }

    constexpr Kind kind() const { return kind_; }
    // Text of a Text value (it refers to the caller's argument, which lives
    // until the end of the call's full expression).
    constexpr std::string_view textValue() const { return text_; }
    constexpr int64_t signedValue() const { return signed_; }
    // Value of an Unsigned value; the character code of a Char value.
    constexpr uint64_t unsignedValue() const { return unsigned_; }

private:
    constexpr TavixFormatArg(Kind kind, std::string_view text, int64_t s, uint64_t u)
        : kind_(kind), text_(text), signed_(s), unsigned_(u) {}

    Kind kind_;
    std::string_view text_;
    int64_t signed_;
    uint64_t unsigned_;
};

namespace error_detail {
template <typename T>
inline constexpr bool alwaysFalse = false;
} // namespace error_detail

// Converts one caller argument: std::string, std::string_view, C strings
// (a null pointer prints as "(null)"), char arrays (read up to their first NUL
// or their end), char (a character), other integers and enumerations (their
// value; bool as 0 or 1). Any other type is rejected at compile time.
template <typename T>
TavixFormatArg makeFormatArg(const T& value) {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_array_v<U>) {
        static_assert(std::is_same_v<std::remove_cv_t<std::remove_extent_t<U>>, char>,
                      "message arguments that are arrays must be char arrays");
        std::string_view text(value, std::extent_v<U>);
        const std::size_t end = text.find('\0');
        return TavixFormatArg::text(end == std::string_view::npos ? text : text.substr(0, end));
    } else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>) {
        return value != nullptr ? TavixFormatArg::text(std::string_view(value)) : TavixFormatArg::text("(null)");
    } else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view>) {
        return TavixFormatArg::text(std::string_view(value));
    } else if constexpr (std::is_same_v<U, char>) {
        return TavixFormatArg::character(value);
    } else if constexpr (std::is_same_v<U, bool>) {
        return TavixFormatArg::unsignedInt(value ? 1u : 0u);
    } else if constexpr (std::is_enum_v<U>) {
        return makeFormatArg(static_cast<std::underlying_type_t<U>>(value));
    } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
        return TavixFormatArg::signedInt(static_cast<int64_t>(value));
    } else if constexpr (std::is_integral_v<U>) {
        return TavixFormatArg::unsignedInt(static_cast<uint64_t>(value));
    } else {
        static_assert(error_detail::alwaysFalse<T>,
                      "message arguments must be text (std::string, std::string_view, const char*) or integers");
        return TavixFormatArg::text({});
    }
}

// Fills the printf-style format with the values, one per placeholder, in
// order. Conversions: %s %d %i %u %x %X %o %c and %%, with the flags - + blank
// # 0, a decimal width and precision, and length modifiers (hh h l ll L q j z
// t), which are accepted and ignored: integers are always printed with their
// full 64-bit value. Anything else after a % is copied as it stands and takes
// no value. A null format gives the empty text. The result holds at most
// TAVIX_MAX_MESSAGE_LENGTH characters.
TAVIX_ERROR_API std::string tavixFormatMessage(const char* format, const TavixFormatArg* values, std::size_t count);

} // namespace tavix
