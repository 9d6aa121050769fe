// The miner's document printer.
#include "vaded/Codegen/XMLHandler.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "vaded/Codegen/DocumentOutput.h"
#include "vaded/Codegen/XmlText.h"

namespace tavix_vaded {

namespace {

// Also enough for the largest uint32_t, 4294967295, with 10 digits. No terminator is written, so
// none is counted.
constexpr std::size_t DecimalRoom = 11; // "-2147483648"

// The entity of a character XML reserves; empty for any other.
std::string_view entityOf(char c, bool inAttribute)
{
    // putEscaped reads an empty result as "leave the character in place", which is how quotes stay
    // as they are in text.
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return inAttribute ? "&quot;" : "";
    case '\'':
        return inAttribute ? "&apos;" : "";
    default:
        return "";
    }
}

// How a byte goes into a document: as it is; a quote, as it is in text only;
// '&', '<' or '>', as an entity; any other, made a valid character first.
enum class ByteKind : unsigned char { AsIs, Quote, Markup, Checked };
// Built at compile time. The loop sorts bytes into plain or not; the reserved characters are set
// after it, so that their kinds replace what the loop gave them.
constexpr auto byteKind = [] {
    std::array<ByteKind, 256> kinds{};
    for (int c = 0; c < 256; ++c) {
        const bool plain = isPlainXmlByte(static_cast<unsigned char>(c));
        kinds[static_cast<std::size_t>(c)] = plain ? ByteKind::AsIs : ByteKind::Checked;
    }
    kinds['"'] = kinds['\''] = ByteKind::Quote;
    kinds['&'] = kinds['<'] = kinds['>'] = ByteKind::Markup;
    return kinds;
}();

// True when every byte of the text is of a kind up to `most`.
bool onlyKinds(std::string_view text, ByteKind most)
{
    // Compares by the order of the enumerators: AsIs accepts plain bytes, Quote accepts quotes as
    // well. Reordering ByteKind changes what passes here. An empty text passes.
    return std::all_of(text.begin(), text.end(),
                       [most](char c) { return byteKind[static_cast<unsigned char>(c)] <= most; });
}

// The decimal text of `value`, printed in `digits`.
template <typename Number>
std::string_view decimalText(char (&digits)[DecimalRoom], Number value)
{
    return {digits, static_cast<std::size_t>(std::to_chars(digits, digits + DecimalRoom, value).ptr - digits)};
}

// Decimal digits of `value` at `out`, which has DecimalRoom characters of room; returns the end.
char* writeDecimal(char* out, uint32_t value)
{
    // One and two digits are written by hand, 47 as '4' then '7'; longer numbers go to
    // std::to_chars, which cannot run out of room here.
    if (value < 10) {
        *out = static_cast<char>('0' + value);
        return out + 1;
    }
    if (value < 100) {
        out[0] = static_cast<char>('0' + value / 10);
        out[1] = static_cast<char>('0' + value % 10);
        return out + 2;
    }
    return std::to_chars(out, out + DecimalRoom, value).ptr;
}

} // namespace


XMLHandler::XMLHandler()
{
    initialize();
}

void XMLHandler::initialize()
{
    // The buffer keeps its capacity. atStart_ must be set before newLine(), which then prints no
    // line break before the declaration but clears the flag, so that what follows starts on a new
    // line.
    size_ = 0;
    open_.clear();
    startTagOpen_ = false;
    atStart_ = true;
    textDepth_ = -1;
    newLine();
    put("<?xml version=\"1.0\" standalone=\"no\" ?>");
}

void XMLHandler::grow(std::size_t count)
{
    // Doubling keeps repeated growth cheap, and the second term makes the request fit even from
    // capacity 0: a first request for 2 characters gives 4098. Pointers taken from room() before
    // this call are dead after it.
    const std::size_t capacity = std::max(capacity_ * 2, size_ + count + 4096);
    auto buffer = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ > 0) {
        std::memcpy(buffer.get(), buffer_.get(), size_);
    }
    buffer_ = std::move(buffer);
    capacity_ = capacity;
}

void XMLHandler::put(std::string_view text)
{
    if (text.empty()) {
        return;
    }
    // room() may replace the buffer, so `text` must not be a view into it.
    std::memcpy(room(text.size()), text.data(), text.size());
    size_ += text.size();
}

// Room: 2 + 4 * open_.size().
char* XMLHandler::lineStart(char* out)
{
    // Writes at `out` without moving size_, so the caller must finish with printedTo(). The
    // pending '>' comes before the line break. Inside text no break or indent is added, as the
    // blanks would become part of the text.
    if (startTagOpen_) {
        startTagOpen_ = false;
        *out++ = '>';
    }
    if (textDepth_ < 0 && !atStart_) {
        const std::size_t indent = 4 * open_.size();
        *out++ = '\n';
        std::memset(out, ' ', indent);
        out += indent;
    }
    atStart_ = false;
    return out;
}

void XMLHandler::newLine()
{
    printedTo(lineStart(room(2 + 4 * open_.size())));
}

void XMLHandler::sealStartTag()
{
    if (startTagOpen_) {
        startTagOpen_ = false;
        put(">");
    }
}

void XMLHandler::appendComment(const std::string& commentMsg)
{
    newLine();
    put("<!--");
    put(xmlCommentText(commentMsg));
    put("-->");
}

void XMLHandler::openElement(std::string_view name)
{
    // The indent is computed before the name is pushed, so an element stands at the level of its
    // parent's children: with two elements open it gets 8 blanks. The tag stays without its '>' so
    // that attributes can follow and closeElement() can still choose the short form.
    char* out = lineStart(room(2 + 4 * open_.size() + 1 + name.size()));
    *out++ = '<';
    printedTo(copy(out, name));
    open_.push_back(name);
    startTagOpen_ = true;
}

void XMLHandler::putEscaped(std::string_view value, bool inAttribute)
{
    // `done` is the start of the run not yet copied; runs between entities are copied whole. For
    // a<b the loop copies "a", then the entity, sets done to 2, and the last put() copies "b".
    std::size_t done = 0;
    for (std::size_t at = 0; at < value.size(); ++at) {
        const ByteKind kind = byteKind[static_cast<unsigned char>(value[at])];
        if (kind != ByteKind::Quote && kind != ByteKind::Markup) {
            continue;
        }
        if (const std::string_view entity = entityOf(value[at], inAttribute); !entity.empty()) {
            put(value.substr(done, at - done));
            put(entity);
            done = at + 1;
        }
    }
    put(value.substr(done));
}

void XMLHandler::putAttribute(std::string_view name, std::string_view value, bool escape)
{
    // The 4 are the blank, the equals sign and two quotes. With escaping the value may grow beyond
    // this room, so the prefix is marked as printed first and `out` is not used again:
    // putEscaped() may move the buffer.
    char* out = room(name.size() + value.size() + 4);
    *out++ = ' ';
    out = copy(out, name);
    out = copy(out, "=\"");
    if (!escape) {
        out = copy(out, value);
        *out++ = '"';
        printedTo(out);
        return;
    }
    printedTo(out);
    putEscaped(value, true);
    put("\"");
}

void XMLHandler::setAttribute(std::string_view name, const std::string& value)
{
    // Cheapest case first: plain bytes are copied in one block, text that is already valid is
    // escaped, and the rest is passed through xmlCharacters() before escaping.
    if (onlyKinds(value, ByteKind::AsIs)) {
        putAttribute(name, value, false);
    } else if (isPlainXmlText(value)) {
        putAttribute(name, value, true);
    } else {
        putAttribute(name, xmlCharacters(value), true);
    }
}

void XMLHandler::setAttribute(std::string_view name, const char* word)
{
    putAttribute(name, word, false);
}

void XMLHandler::setAttribute(std::string_view name, int32_t value)
{
    char digits[DecimalRoom];
    putAttribute(name, decimalText(digits, value), false);
}

void XMLHandler::setAttribute(std::string_view name, uint32_t value)
{
    char digits[DecimalRoom];
    putAttribute(name, decimalText(digits, value), false);
}

// Relies on `text` being declared before `size`: it is zeroed first, then filled by writeDecimal()
// while `size` is computed. Swapping the two members would clear the digits again.
XMLHandler::Digits::Digits(uint32_t value) : size(static_cast<std::size_t>(writeDecimal(text, value) - text)) {}

const XMLHandler::Digits& XMLHandler::lineDigits(uint32_t line)
{
    // The cache starts with digitsLine_ 0 and the digits of 0, so the two agree from the start.
    // The returned reference shows other digits once another line is asked for.
    if (digitsLine_ != line || lineDigits_.size == 0) {
        digitsLine_ = line;
        lineDigits_ = Digits(line);
    }
    return lineDigits_;
}

void XMLHandler::attributeLoc(uint32_t lbl, uint32_t lbc, uint32_t lel, uint32_t lec)
{
    const Digits& beginLine = lineDigits(lbl);
    // A different end line gets its own Digits and does not go through lineDigits(), which would
    // overwrite the object beginLine refers to.
    const Digits endLine = lel == lbl ? beginLine : Digits(lel);
    const Digits beginColumn(lbc);
    const Digits endColumn(lec);
    // 40 characters around 8 numbers.
    char* out = room(40 + 8 * Digits::Block);
    // Each copyTo() writes a whole block of 16 characters but advances by the digits that count,
    // so the next piece overwrites the surplus. That is why the room counts full blocks. Values
    // 12, 1, 12, 9 end with the location text (12.1-12.9).
    out = beginLine.copyTo(copy(out, " lbl=\""));
    out = beginColumn.copyTo(copy(out, "\" lbc=\""));
    out = endLine.copyTo(copy(out, "\" lel=\""));
    out = endColumn.copyTo(copy(out, "\" lec=\""));
    out = beginLine.copyTo(copy(out, "\" loc=\"("));
    *out++ = '.';
    out = beginColumn.copyTo(out);
    *out++ = '-';
    out = endLine.copyTo(out);
    *out++ = '.';
    out = endColumn.copyTo(out);
    printedTo(copy(out, ")\""));
}

void XMLHandler::appendText(const std::string& text)
{
    // Quotes need no entity in text, so they may take the direct copy too. The extra character of
    // room is for the '>' of a start tag still open. Empty text also ends the start tag, so such
    // an element gets a separate end tag.
    if (onlyKinds(text, ByteKind::Quote)) {
        textDepth_ = static_cast<int>(open_.size()) - 1;
        char* out = room(1 + text.size());
        if (startTagOpen_) {
            startTagOpen_ = false;
            *out++ = '>';
        }
        printedTo(copy(out, text));
    } else if (isPlainXmlText(text)) {
        putText(text);
    } else {
        putText(xmlCharacters(text));
    }
}

void XMLHandler::appendText(const char* word)
{
    putText(word);
}

void XMLHandler::putText(std::string_view text)
{
    // Stores the level closeElement() will compute after its pop: with three elements open this is
    // 2. Until that element closes, no line breaks are added.
    textDepth_ = static_cast<int>(open_.size()) - 1;
    sealStartTag();
    putEscaped(text, false);
}

void XMLHandler::closeElement()
{
    // The name must be taken before the pop, and at least one element must be open. The room
    // covers lineStart() at the parent's level, the two characters before the name, the '>' and
    // the final line break.
    const std::string_view name = open_.back();
    open_.pop_back();
    const int depth = static_cast<int>(open_.size());
    char* out = room(2 + 4 * open_.size() + 2 + name.size() + 2);
    if (startTagOpen_) {
        startTagOpen_ = false;
        out = copy(out, "/>");
    } else {
        if (textDepth_ < 0) {
            out = lineStart(out);
        }
        out = copy(out, "</");
        out = copy(out, name);
        *out++ = '>';
    }
    // Text ends with the element that holds it, not with a child closed inside it, whose depth is
    // larger.
    if (textDepth_ == depth) {
        textDepth_ = -1;
    }
    if (depth == 0) {
        *out++ = '\n';
    }
    printedTo(out);
}

void XMLHandler::flushTo(DocumentOutput& output)
{
    output.write(printed());
    // Open elements and a pending start tag carry over, so a flush may fall between a tag's name
    // and its '>'. An empty buffer therefore does not mean the start of a document; atStart_ tells
    // that.
    size_ = 0;
}

} // namespace tavix_vaded
