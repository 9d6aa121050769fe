// Well-formed texts for the miner's documents.
#include "vaded/Codegen/XmlText.h"

#include <algorithm>
#include <cstdint>

namespace tavix_vaded {

namespace {

// U+FFFD in UTF-8. It takes three bytes, so a text with many replaced bytes can outgrow the size
// xmlCharacters reserves.
constexpr std::string_view Replacement = "\xEF\xBF\xBD";

bool allowedControl(unsigned char c)
{
    return c == '\t' || c == '\n' || c == '\r';
}

// Length of the valid UTF-8 sequence of an allowed character at text[at], 0 when there is none.
std::size_t validSequence(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        // ASCII is decided here alone. DEL (0x7F) passes, although isPlainXmlByte refuses it, so
        // it only forces the slower path and comes out unchanged.
        return lead >= 0x20 || allowedControl(lead) ? 1 : 0;
    }
    std::size_t length = 0;
    uint32_t code = 0;
    uint32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    // Must come before the loop, which reads up to at + length - 1. A sequence cut off by the end
    // of the text counts as invalid.
    if (at + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    // `least` refuses overlong forms: C1 81 decodes to 0x41, below the 0x80 a two-byte sequence
    // must reach.
    if (code < least || code > 0x10FFFF || surrogate || code == 0xFFFE || code == 0xFFFF) {
        return 0;
    }
    return length;
}

} // namespace

bool isPlainXmlText(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return isPlainXmlByte(static_cast<unsigned char>(c)); });
}

std::string xmlCharacters(std::string_view text)
{
    if (isPlainXmlText(text)) {
        return std::string(text);
    }
    std::string result;
    result.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = validSequence(text, at);
        if (length == 0) {
            result += Replacement;
            // Only one byte is skipped, so a valid character right after a bad byte is still
            // found. The encoded surrogate ED A0 80 therefore becomes three replacements.
            ++at;
        } else {
            result.append(text, at, length);
            at += length;
        }
    }
    return result;
}

std::string xmlCommentText(std::string_view text)
{
    std::string result;
    for (char c : xmlCharacters(text)) {
        // Looks at the output, not the input, so a blank already inserted counts: "---" becomes "-
        // - -", and the final check makes it "- - - ".
        if (c == '-' && !result.empty() && result.back() == '-') {
            result += ' ';
        }
        result += c;
    }
    if (!result.empty() && result.back() == '-') {
        result += ' ';
    }
    return result;
}

} // namespace tavix_vaded
