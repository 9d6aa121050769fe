// Texts, sibling order and printed form of the miner's documents.
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include "vaded/Codegen/SiblingOrder.h"
#include "vaded/Codegen/XMLHandler.h"
#include "vaded/Codegen/XmlText.h"

namespace vadedtest {
namespace {

using namespace tavix_vaded;

// Runs each text through both functions: one for ordinary characters, one that also keeps a
// comment well-formed.
TEST(VadedXmlText, CharactersAndCommentsStayWellFormed)
{
    struct TextCase {
        std::string text;
        std::string characters;
        std::string comment;
    };
    // U+FFFD, the replacement character, in UTF-8.
    const std::string fffd = "\xEF\xBF\xBD";
    // Each byte that cannot stand in XML is replaced by itself, so the three bytes of a surrogate
    // give three replacements, and a cut-off sequence after "bad" gives one. Tab, carriage return
    // and line feed stay. The comment form adds a space after a hyphen that is followed by another
    // or ends the text: a---b- becomes "a- - -b- ". The text with a NUL needs its explicit length
    // of 5, as a plain literal would end at the NUL.
    const TextCase cases[] = {
        {"prog.asm", "prog.asm", "prog.asm"},
        {"a--b", "a--b", "a- -b"},
        {"a---b-", "a---b-", "a- - -b- "},
        {"-", "-", "- "},
        {"tab\there\r\n", "tab\there\r\n", "tab\there\r\n"},
        {std::string("nul\0x", 5), "nul" + fffd + "x", "nul" + fffd + "x"},
        {"\x01\x1f", fffd + fffd, fffd + fffd},
        {"caf\xC3\xA9", "caf\xC3\xA9", "caf\xC3\xA9"},
        {"bad\xC3", "bad" + fffd, "bad" + fffd},
        {"\xC0\xAF", fffd + fffd, fffd + fffd},              // overlong
        {"\xED\xA0\x80", fffd + fffd + fffd, fffd + fffd + fffd}, // surrogate
        {"\xEF\xBF\xBE", fffd + fffd + fffd, fffd + fffd + fffd}, // U+FFFE
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(xmlCharacters(c.text), c.characters) << c.text;
        EXPECT_EQ(xmlCommentText(c.text), c.comment) << c.text;
    }
}

// Each arrival is placed once and never moved again, so the result depends on the order of arrival
// as well as on the keys.
TEST(VadedXmlText, OrderedChildrenGoAfterTheLastSmallerKey)
{
    struct Child {
        const char* name;
        uint32_t line; // 0: no location attributes
        uint32_t column;
    };
    struct OrderCase {
        const char* what;
        std::vector<Child> arrivals;
        const char* order;
    };
    // A new child goes right behind the last sibling with a smaller key, or to the end if there is
    // none. With a at 1.1 and c at 1.9 present, b at 1.5 lands behind a. After b at 2.1, a at 1.1
    // finds nothing smaller and is appended, giving "ba". A second child at 1.5 goes behind a and
    // so before its equal. A child without location is appended and then counts as smaller: b goes
    // behind x, not behind a.
    const OrderCase cases[] = {
        {"position order kept", {{"a", 1, 1}, {"b", 1, 5}, {"c", 2, 1}}, "abc"},
        {"earlier column goes back", {{"a", 1, 1}, {"c", 1, 9}, {"b", 1, 5}}, "abc"},
        {"smallest key goes to the end", {{"b", 2, 1}, {"a", 1, 1}}, "ba"},
        {"no location goes to the end", {{"a", 1, 1}, {"x", 0, 0}, {"b", 1, 5}}, "axb"},
        {"equal key goes before its equals", {{"a", 1, 1}, {"b", 1, 5}, {"c", 1, 5}}, "acb"},
    };
    for (const OrderCase& c : cases) {
        SiblingOrder order;
        for (std::size_t i = 0; i < c.arrivals.size(); ++i) {
            const Child& child = c.arrivals[i];
            order.appendOrdered(child.line != 0 ? SiblingKey{child.line, child.column} : SiblingKey{}, i);
        }
        std::string names;
        for (std::size_t item : order.items()) {
            names += c.arrivals[item].name;
        }
        EXPECT_EQ(names, c.order) << c.what;
    }
}

// The documents keep the form tinyxml2's printer gives them: the same calls,
// over random element trees, attribute values and texts with the characters
// XML reserves, give the same text.
TEST(VadedXmlText, PrintsAsTinyxml2Prints)
{
    // The fixed seed makes a failing document come up again in the next run with the same standard
    // library.
    std::mt19937 random(20240611);
    // Gives an index from 0 to count - 1; `count` must not be 0, or the upper bound wraps around.
    const auto pick = [&random](std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random); };
    const char* const names[] = {"A", "VALUE", "INSTRUCTION", "X_Y"};
    const std::string pieces[] = {"a", "B1", " ", "&", "<", ">", "\"", "'", "\t", "\n", "\r", "caf\xC3\xA9", "--", "&amp;", "x=y"};
    // Joins zero to five pieces. None of them holds a NUL or invalid UTF-8, so passing c_str() to
    // the reference printer loses nothing.
    const auto text = [&] {
        std::string value;
        for (std::size_t n = pick(6); n > 0; --n) {
            value += pieces[pick(std::size(pieces))];
        }
        return value;
    };
    for (int document = 0; document < 500; ++document) {
        XMLHandler handler;
        // Without a file the printer collects its text in memory, and false asks for the indented
        // form, not the compact one.
        tinyxml2::XMLPrinter reference(nullptr, false);
        // The handler gets no matching call, so it has to print this declaration on its own.
        reference.PushDeclaration("xml version=\"1.0\" standalone=\"no\" ");
        const std::string comment = text();
        handler.appendComment(comment);
        // tinyxml2 prints comment text unchanged, so the reference is given the adjusted text
        // while the handler gets the raw one.
        reference.PushComment(xmlCommentText(comment).c_str());
        int depth = 0;
        // Attributes can be added only between opening an element and its first content; text, a
        // comment or a close ends that time.
        bool startTagOpen = false;
        // After 60 random steps the loop goes on until every open element is closed, so that the
        // documents compared are complete.
        for (int step = 0; step < 60 || depth > 0; ++step) {
            // Action 5 closes an element. Action 2 closes one as well when no start tag is open.
            // At depth 0 any action opens an element instead, so a close always has an element to
            // act on, and a document may have several top-level elements.
            const std::size_t action = step >= 60 ? 5 : pick(6);
            if (action <= 1 || depth == 0) {
                const char* name = names[pick(std::size(names))];
                handler.openElement(name);
                reference.OpenElement(name, false);
                ++depth;
                startTagOpen = true;
            } else if (action == 2 && startTagOpen) {
                const std::string value = text();
                handler.setAttribute("S", value);
                reference.PushAttribute("S", value.c_str());
                // The same 32 bits are printed as unsigned and as signed, so large values also
                // test the minus sign: 4294967295 as U is -1 as I.
                const auto number = static_cast<uint32_t>(random());
                handler.setAttribute("U", number);
                reference.PushAttribute("U", number);
                handler.setAttribute("I", static_cast<int32_t>(number));
                reference.PushAttribute("I", static_cast<int>(number));
            } else if (action == 3) {
                const std::string value = text();
                handler.appendText(value);
                reference.PushText(value.c_str());
                startTagOpen = false;
            } else if (action == 4) {
                const std::string value = text();
                handler.appendComment(value);
                reference.PushComment(xmlCommentText(value).c_str());
                startTagOpen = false;
            } else {
                handler.closeElement();
                reference.CloseElement(false);
                --depth;
                startTagOpen = false;
            }
        }
        // Compares the whole text and stops at the first document that differs, since later ones
        // would mostly repeat the same difference.
        ASSERT_EQ(std::string(handler.printed()), std::string(reference.CStr())) << "document " << document;
    }
}

} // namespace
} // namespace vadedtest
