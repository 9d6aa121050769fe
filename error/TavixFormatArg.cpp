// The safe printf-style formatter of the coded messages (see TavixFormatArg.h).
#include "error/TavixFormatArg.h"

#include <algorithm>

namespace tavix {

namespace {

// Width and precision are capped: the output is cut at the message limit anyway.
constexpr std::size_t kMaxPadding = TAVIX_MAX_MESSAGE_LENGTH + 1;

struct ConversionSpec {
    bool leftAlign = false;
    bool plusSign = false;
    bool blankSign = false;
    bool alternate = false;
    bool zeroPad = false;
    std::size_t width = 0;
    bool hasPrecision = false;
    std::size_t precision = 0;
    char conversion = 's';
};

bool isFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLengthModifier(char c) {
    return c == 'h' || c == 'l' || c == 'L' || c == 'q' || c == 'j' || c == 'z' || c == 't';
}
bool isConversion(char c) {
    return c == 's' || c == 'd' || c == 'i' || c == 'u' || c == 'x' || c == 'X' || c == 'o' || c == 'c';
}

std::size_t readNumber(const char*& p) {
    std::size_t n = 0;
    while (isDigit(*p)) {
        n = std::min(n * 10 + static_cast<std::size_t>(*p - '0'), kMaxPadding);
        ++p;
    }
    return n;
}

std::string digitsOf(uint64_t value, unsigned base, bool upper) {
    const char* digitChars = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string digits;
    do {
        digits.push_back(digitChars[value % base]);
        value /= base;
    } while (value != 0);
    std::reverse(digits.begin(), digits.end());
    return digits;
}

// Pads a finished field to the width; zeros go after the sign and prefix.
void appendField(std::string& out, const ConversionSpec& spec, const std::string& prefix, const std::string& body,
                 bool zeroPaddable) {
    const std::size_t length = prefix.size() + body.size();
    const std::size_t pad = spec.width > length ? spec.width - length : 0;
    if (spec.leftAlign) {
        out += prefix;
        out += body;
        out.append(pad, ' ');
    } else if (spec.zeroPad && zeroPaddable) {
        out += prefix;
        out.append(pad, '0');
        out += body;
    } else {
        out.append(pad, ' ');
        out += prefix;
        out += body;
    }
}

void appendText(std::string& out, const ConversionSpec& spec, std::string_view text) {
    if (spec.hasPrecision && text.size() > spec.precision) {
        text = text.substr(0, spec.precision);
    }
    // Only the first characters can survive the cut of the whole message.
    text = text.substr(0, std::min(text.size(), kMaxPadding));
    appendField(out, spec, std::string(), std::string(text), false);
}

// A numeric conversion (d i u x X o) of a number given as sign and magnitude.
void appendNumber(std::string& out, const ConversionSpec& spec, bool negative, uint64_t magnitude) {
    const char c = spec.conversion;
    const bool isSignedConversion = c == 'd' || c == 'i';
    const unsigned base = (c == 'x' || c == 'X') ? 16u : (c == 'o' ? 8u : 10u);

    std::string digits = digitsOf(magnitude, base, c == 'X');
    if (spec.hasPrecision) {
        if (spec.precision == 0 && magnitude == 0) {
            digits.clear();
        } else if (digits.size() < spec.precision) {
            digits.insert(0, spec.precision - digits.size(), '0');
        }
    }
    std::string prefix;
    if (negative) {
        prefix = "-";
    } else if (isSignedConversion && spec.plusSign) {
        prefix = "+";
    } else if (isSignedConversion && spec.blankSign) {
        prefix = " ";
    }
    if (spec.alternate) {
        if (base == 16 && magnitude != 0) {
            prefix += (c == 'X') ? "0X" : "0x";
        } else if (base == 8 && (digits.empty() || digits[0] != '0')) {
            digits.insert(0, 1, '0');
        }
    }
    appendField(out, spec, prefix, digits, !spec.hasPrecision);
}

// Splits an integer value into sign and magnitude as the conversion prints it:
// decimal conversions show the value itself; x, X and o show a negative value
// as its 64-bit two's complement, as printf does.
void appendInteger(std::string& out, const ConversionSpec& spec, bool isSignedValue, int64_t s, uint64_t u) {
    const bool decimal = spec.conversion == 'd' || spec.conversion == 'i' || spec.conversion == 'u';
    if (isSignedValue && s < 0) {
        if (decimal) {
            appendNumber(out, spec, true, uint64_t{0} - static_cast<uint64_t>(s));
        } else {
            appendNumber(out, spec, false, static_cast<uint64_t>(s));
        }
    } else {
        appendNumber(out, spec, false, isSignedValue ? static_cast<uint64_t>(s) : u);
    }
}

void appendConversion(std::string& out, const ConversionSpec& spec, const TavixFormatArg* value) {
    using Kind = TavixFormatArg::Kind;
    const char c = spec.conversion;

    if (c == 's' || c == 'c') {
        if (value == nullptr) {
            appendText(out, spec, std::string_view());
            return;
        }
        switch (value->kind()) {
        case Kind::Text:
            appendText(out, spec, value->textValue());
            return;
        case Kind::Char: {
            const char ch = static_cast<char>(value->unsignedValue());
            appendText(out, spec, std::string_view(&ch, 1));
            return;
        }
        case Kind::Signed:
        case Kind::Unsigned:
            if (c == 'c') {
                // An integer for %c: the character of its low byte; a NUL prints nothing.
                const uint64_t code = value->kind() == Kind::Signed ? static_cast<uint64_t>(value->signedValue())
                                                                    : value->unsignedValue();
                const char ch = static_cast<char>(code & 0xFFu);
                appendText(out, spec, ch != '\0' ? std::string_view(&ch, 1) : std::string_view());
            } else {
                // An integer for %s: its decimal value.
                ConversionSpec decimal = spec;
                decimal.conversion = value->kind() == Kind::Signed ? 'd' : 'u';
                decimal.hasPrecision = false;
                decimal.zeroPad = false;
                appendInteger(out, decimal, value->kind() == Kind::Signed, value->signedValue(),
                              value->unsignedValue());
            }
            return;
        }
        return;
    }

    // d i u x X o
    if (value == nullptr) {
        appendNumber(out, spec, false, 0);
        return;
    }
    switch (value->kind()) {
    case Kind::Text: {
        // Text for a numeric placeholder: the text itself.
        ConversionSpec text = spec;
        text.hasPrecision = false;
        appendText(out, text, value->textValue());
        return;
    }
    case Kind::Char:
        appendNumber(out, spec, false, value->unsignedValue());
        return;
    case Kind::Signed:
        appendInteger(out, spec, true, value->signedValue(), 0);
        return;
    case Kind::Unsigned:
        appendInteger(out, spec, false, 0, value->unsignedValue());
        return;
    }
}

} // namespace

std::string tavixFormatMessage(const char* format, const TavixFormatArg* values, std::size_t count) {
    std::string out;
    if (format == nullptr) {
        return out;
    }
    if (values == nullptr) {
        count = 0;
    }
    std::size_t next = 0;
    const char* p = format;
    while (*p != '\0' && out.size() <= TAVIX_MAX_MESSAGE_LENGTH) {
        if (*p != '%') {
            out.push_back(*p++);
            continue;
        }
        const char* start = p++;
        if (*p == '%') {
            out.push_back('%');
            ++p;
            continue;
        }
        ConversionSpec spec;
        for (; isFlag(*p); ++p) {
            switch (*p) {
            case '-': spec.leftAlign = true; break;
            case '+': spec.plusSign = true; break;
            case ' ': spec.blankSign = true; break;
            case '#': spec.alternate = true; break;
            default: spec.zeroPad = true; break;
            }
        }
        spec.width = readNumber(p);
        if (*p == '.') {
            ++p;
            spec.hasPrecision = true;
            spec.precision = readNumber(p);
        }
        while (isLengthModifier(*p)) {
            ++p;
        }
        if (!isConversion(*p)) {
            // Not a conversion this formatter knows: copied as it stands (the
            // character after it, if any, is copied by the loop); takes no value.
            out.append(start, static_cast<std::size_t>(p - start));
            continue;
        }
        spec.conversion = *p++;
        const TavixFormatArg* value = next < count ? &values[next] : nullptr;
        if (next < count) {
            ++next;
        }
        appendConversion(out, spec, value);
    }
    if (out.size() > TAVIX_MAX_MESSAGE_LENGTH) {
        out.resize(TAVIX_MAX_MESSAGE_LENGTH);
    }
    return out;
}

} // namespace tavix
