// Texts and sibling order of the miner's documents.
#include <gtest/gtest.h>

#include "vaded/Codegen/XMLHandler.h"
#include "vaded/Codegen/XmlText.h"

namespace vadedtest {
namespace {

using namespace tavix_vaded;

TEST(VadedXmlText, CharactersAndCommentsStayWellFormed)
{
    struct TextCase {
        std::string text;
        std::string characters;
        std::string comment;
    };
    const std::string fffd = "\xEF\xBF\xBD";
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

TEST(VadedXmlText, OrderedChildrenGoAfterTheLastSmallerKey)
{
    struct Child {
        const char* name;
        int line; // 0: no location attributes
        int column;
    };
    struct OrderCase {
        const char* what;
        std::vector<Child> arrivals;
        const char* order;
    };
    const OrderCase cases[] = {
        {"position order kept", {{"a", 1, 1}, {"b", 1, 5}, {"c", 2, 1}}, "abc"},
        {"earlier column goes back", {{"a", 1, 1}, {"c", 1, 9}, {"b", 1, 5}}, "abc"},
        {"smallest key goes to the end", {{"b", 2, 1}, {"a", 1, 1}}, "ba"},
        {"no location goes to the end", {{"a", 1, 1}, {"x", 0, 0}, {"b", 1, 5}}, "axb"},
        {"equal key goes before its equals", {{"a", 1, 1}, {"b", 1, 5}, {"c", 1, 5}}, "acb"},
    };
    for (const OrderCase& c : cases) {
        XMLHandler handler;
        tinyxml2::XMLElement* parent = handler.newRetElement("P");
        for (const Child& child : c.arrivals) {
            tinyxml2::XMLElement* element = handler.newRetElement(child.name);
            if (child.line != 0) {
                handler.attributeLoc(element, child.line, child.column, child.line, child.column, "()");
            }
            handler.appendChildOrdered(element, parent);
        }
        std::string order;
        for (auto* e = parent->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
            order += e->Name();
        }
        EXPECT_EQ(order, c.order) << c.what;
    }
}

} // namespace
} // namespace vadedtest
