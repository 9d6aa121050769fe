#pragma once
// XMLHandler: prints one document of the miner element by element as it is
// made, in the indented form of tinyxml2's printer (four blanks a level, an
// element without children closed as <NAME/>, text kept on the line of its
// element, entities for the characters XML reserves); no document tree is
// kept. Every text placed in the document is made valid XML first
// (XmlText.h).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavix_vaded {

class DocumentOutput;

class XMLHandler {
public:
    XMLHandler();
    XMLHandler(const XMLHandler&) = delete;
    XMLHandler& operator=(const XMLHandler&) = delete;

    // Starts a new document with the XML declaration.
    void initialize();
    void appendComment(const std::string& commentMsg);

    // Opens an element; `name` (a literal) is kept until the element is closed.
    void openElement(std::string_view name);
    // Attributes of the element just opened, before its children.
    void setAttribute(std::string_view name, const std::string& value);
    // A fixed word ("YES", "SYMBOL") as the value: no reserved character.
    void setAttribute(std::string_view name, const char* word);
    void setAttribute(std::string_view name, int32_t value);
    void setAttribute(std::string_view name, uint32_t value);
    // lbl, lbc, lel, lec and loc (the location text of the four), in this order.
    void attributeLoc(uint32_t lbl, uint32_t lbc, uint32_t lel, uint32_t lec);
    void appendText(const std::string& text);
    void appendText(const char* word);
    void closeElement();

    // The text printed and not yet handed on.
    std::string_view printed() const { return {buffer_.get(), size_}; }
    // Hands what has been printed so far to the output.
    void flushTo(DocumentOutput& output);

private:
    // Room for `count` more characters; where they go.
    char* room(std::size_t count)
    {
        if (capacity_ - size_ < count) {
            grow(count);
        }
        return buffer_.get() + size_;
    }
    void grow(std::size_t count);
    // Marks the text up to `end` (inside the buffer) as printed.
    void printedTo(const char* end) { size_ = static_cast<std::size_t>(end - buffer_.get()); }
    void put(std::string_view text);
    // `text` at `out`, which has room for it; returns the end.
    static char* copy(char* out, std::string_view text)
    {
        std::memcpy(out, text.data(), text.size());
        return out + text.size();
    }
    // A new line indented to the current level at `out`, unless inside text or at the start; returns the end.
    char* lineStart(char* out);
    // A number's decimal digits, copied as one block of 16 characters, of
    // which the first `size` count.
    struct Digits {
        static constexpr std::size_t Block = 16;
        explicit Digits(uint32_t value = 0);
        char* copyTo(char* out) const
        {
            std::memcpy(out, text, Block);
            return out + size;
        }
        char text[Block] = {};
        std::size_t size = 0;
    };
    // The digits of a line number, kept for the line last written.
    const Digits& lineDigits(uint32_t line);
    // A new line indented to the current level, unless inside text or at the start.
    void newLine();
    // Ends the start tag of the element just opened, if it is still open.
    void sealStartTag();
    // The value with the reserved characters as entities: all five in
    // attributes, &, < and > in text.
    void putEscaped(std::string_view value, bool inAttribute);
    // ` name="value"`, the value escaped or, when `escape` is false, known
    // to hold no reserved character (a number, a location, a fixed word).
    void putAttribute(std::string_view name, std::string_view value, bool escape);
    // Text of the innermost open element, valid XML as it stands.
    void putText(std::string_view text);

    std::unique_ptr<char[]> buffer_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    std::vector<std::string_view> open_; // names of the open elements
    uint32_t digitsLine_ = 0;
    Digits lineDigits_;
    bool startTagOpen_ = false;
    bool atStart_ = true;
    int textDepth_ = -1; // level of the element holding text; -1: none
};

} // namespace tavix_vaded
