#pragma once
// Texts placed in the miner's documents: whatever bytes a source or a file
// name holds, the document stays well-formed XML.
#include <string>
#include <string_view>

namespace tavix_vaded {

// True for a byte XML takes as it stands: printable ASCII, tab, line feed
// and carriage return.
constexpr bool isPlainXmlByte(unsigned char c)
{
    return (c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n' || c == '\r';
}

// True when the text is printable ASCII, tab, line feed and carriage return
// only: valid XML as it stands.
bool isPlainXmlText(std::string_view text);

// The text with every byte sequence that XML 1.0 does not allow (control
// characters other than tab, line feed and carriage return; bytes that are
// not valid UTF-8; U+FFFE and U+FFFF) replaced by U+FFFD.
std::string xmlCharacters(std::string_view text);

// The text as the body of a comment: valid characters (xmlCharacters), no
// "--" (a blank goes between two hyphens) and no hyphen at the end (a blank
// follows it).
std::string xmlCommentText(std::string_view text);

} // namespace tavix_vaded
