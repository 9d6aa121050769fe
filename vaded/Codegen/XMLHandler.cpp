// The miner's document printer.
#include "vaded/Codegen/XMLHandler.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "vaded/AST/Node.h"
#include "vaded/Codegen/DocumentOutput.h"
#include "vaded/Codegen/XmlText.h"

namespace tavix_vaded {

namespace {

constexpr std::size_t DecimalRoom = 11; // "-2147483648"

// The characters that may need an entity, by value.
constexpr auto reservedCharacter = [] {
    std::array<bool, 256> reserved{};
    for (unsigned char c : {'&', '<', '>', '"', '\''}) {
        reserved[c] = true;
    }
    return reserved;
}();

// The entity of a character XML reserves; empty for any other.
std::string_view entityOf(char c, bool inAttribute)
{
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

// ` name="` at `out`; returns the end.
char* writeAttributeStart(char* out, std::string_view name)
{
    *out++ = ' ';
    out = std::copy(name.begin(), name.end(), out);
    *out++ = '=';
    *out++ = '"';
    return out;
}

char* writeNumberAttribute(char* out, std::string_view name, uint32_t value)
{
    out = writeAttributeStart(out, name);
    out = std::to_chars(out, out + DecimalRoom, value).ptr;
    *out++ = '"';
    return out;
}

} // namespace

XMLHandler::XMLHandler()
{
    initialize();
}

void XMLHandler::initialize()
{
    size_ = 0;
    open_.clear();
    startTagOpen_ = false;
    atStart_ = true;
    textDepth_ = -1;
    newLine();
    put("<?xml version=\"1.0\" standalone=\"no\" ?>");
}

char* XMLHandler::room(std::size_t count)
{
    if (size_ + count > capacity_) {
        const std::size_t capacity = std::max(capacity_ * 2, size_ + count + 4096);
        auto buffer = std::make_unique_for_overwrite<char[]>(capacity);
        if (size_ > 0) {
            std::memcpy(buffer.get(), buffer_.get(), size_);
        }
        buffer_ = std::move(buffer);
        capacity_ = capacity;
    }
    return buffer_.get() + size_;
}

void XMLHandler::put(std::string_view text)
{
    if (text.empty()) {
        return;
    }
    std::memcpy(room(text.size()), text.data(), text.size());
    size_ += text.size();
}

void XMLHandler::newLine()
{
    sealStartTag();
    if (textDepth_ < 0 && !atStart_) {
        const std::size_t indent = 4 * open_.size();
        char* out = room(1 + indent);
        *out = '\n';
        std::memset(out + 1, ' ', indent);
        size_ += 1 + indent;
    }
    atStart_ = false;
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

void XMLHandler::openElement(const char* name)
{
    newLine();
    put("<");
    put(name);
    open_.push_back(name);
    startTagOpen_ = true;
}

void XMLHandler::putEscaped(std::string_view value, bool inAttribute)
{
    std::size_t done = 0;
    for (std::size_t at = 0; at < value.size(); ++at) {
        if (!reservedCharacter[static_cast<unsigned char>(value[at])]) {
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
    char* out = writeAttributeStart(room(name.size() + 4), name);
    size_ = static_cast<std::size_t>(out - buffer_.get());
    if (escape) {
        putEscaped(value, true);
    } else {
        put(value);
    }
    put("\"");
}

void XMLHandler::setAttribute(const char* name, const std::string& value)
{
    if (isPlainXmlText(value)) {
        putAttribute(name, value, true);
    } else {
        putAttribute(name, xmlCharacters(value), true);
    }
}

void XMLHandler::setAttribute(const char* name, const char* word)
{
    putAttribute(name, word, false);
}

void XMLHandler::setAttribute(const char* name, int32_t value)
{
    char digits[DecimalRoom];
    putAttribute(name, std::string_view(digits, std::to_chars(digits, digits + DecimalRoom, value).ptr - digits),
                 false);
}

void XMLHandler::setAttribute(const char* name, uint32_t value)
{
    char digits[DecimalRoom];
    putAttribute(name, std::string_view(digits, std::to_chars(digits, digits + DecimalRoom, value).ptr - digits),
                 false);
}

void XMLHandler::attributeLoc(uint32_t lbl, uint32_t lbc, uint32_t lel, uint32_t lec)
{
    constexpr std::size_t NumberAttributeRoom = 1 + 3 + 2 + DecimalRoom + 1;
    char* out = room(4 * NumberAttributeRoom + 1 + 3 + 2 + LocTextRoom + 1);
    out = writeNumberAttribute(out, "lbl", lbl);
    out = writeNumberAttribute(out, "lbc", lbc);
    out = writeNumberAttribute(out, "lel", lel);
    out = writeNumberAttribute(out, "lec", lec);
    out = writeLocText(writeAttributeStart(out, "loc"), lbl, lbc, lel, lec);
    *out++ = '"';
    size_ = static_cast<std::size_t>(out - buffer_.get());
}

void XMLHandler::appendText(const std::string& text)
{
    if (isPlainXmlText(text)) {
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
    textDepth_ = static_cast<int>(open_.size()) - 1;
    sealStartTag();
    putEscaped(text, false);
}

void XMLHandler::closeElement()
{
    const char* name = open_.back();
    open_.pop_back();
    const int depth = static_cast<int>(open_.size());
    if (startTagOpen_) {
        startTagOpen_ = false;
        put("/>");
    } else {
        if (textDepth_ < 0) {
            newLine();
        }
        put("</");
        put(name);
        put(">");
    }
    if (textDepth_ == depth) {
        textDepth_ = -1;
    }
    if (depth == 0) {
        put("\n");
    }
}

void XMLHandler::flushTo(DocumentOutput& output)
{
    output.write(printed());
    size_ = 0;
}

} // namespace tavix_vaded
