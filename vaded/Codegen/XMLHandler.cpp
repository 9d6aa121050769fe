// The miner's document builder over tinyxml2.
#include "vaded/Codegen/XMLHandler.h"

#include "vaded/Codegen/DocumentOutput.h"
#include "vaded/Codegen/XmlText.h"

namespace tavix_vaded {

namespace {

struct Key {
    unsigned line;
    unsigned column;
};

Key keyOf(const tinyxml2::XMLElement* element)
{
    return {element->UnsignedAttribute("lbl", 0), element->UnsignedAttribute("lbc", 0)};
}

bool before(Key sibling, Key item)
{
    return sibling.line < item.line || (sibling.line == item.line && sibling.column < item.column);
}

} // namespace

XMLHandler::XMLHandler()
{
    initialize();
}

void XMLHandler::initialize()
{
    Doc.Clear();
    Doc.InsertEndChild(Doc.NewDeclaration("xml version=\"1.0\" standalone=\"no\" "));
    RetElement = nullptr;
}

bool XMLHandler::saveFile(const char* fileName, std::string& error)
{
    tinyxml2::XMLPrinter printer(nullptr, false);
    Doc.Print(&printer);
    const std::string_view text(printer.CStr(), static_cast<std::size_t>(printer.CStrSize() - 1));
    return DocumentOutput::write(fileName, text, error);
}

tinyxml2::XMLText* XMLHandler::newText(const std::string& text)
{
    return Doc.NewText(xmlCharacters(text).c_str());
}

tinyxml2::XMLElement* XMLHandler::newRetElement(const char* name)
{
    RetElement = Doc.NewElement(name);
    return RetElement;
}

void XMLHandler::setAttribute(tinyxml2::XMLElement* elem, const char* name, const std::string& value)
{
    elem->SetAttribute(name, xmlCharacters(value).c_str());
}

void XMLHandler::setAttribute(tinyxml2::XMLElement* elem, const char* name, int32_t value)
{
    elem->SetAttribute(name, value);
}

void XMLHandler::setAttribute(tinyxml2::XMLElement* elem, const char* name, uint32_t value)
{
    elem->SetAttribute(name, value);
}

void XMLHandler::appendChildLast(tinyxml2::XMLNode* item, tinyxml2::XMLNode* parent)
{
    parent->InsertEndChild(item);
}

void XMLHandler::appendChildOrdered(tinyxml2::XMLElement* item, tinyxml2::XMLElement* parent)
{
    const Key key = keyOf(item);
    for (tinyxml2::XMLElement* sibling = parent->LastChildElement(); sibling != nullptr;
         sibling = sibling->PreviousSiblingElement()) {
        if (before(keyOf(sibling), key)) {
            parent->InsertAfterChild(sibling, item);
            return;
        }
    }
    parent->InsertEndChild(item);
}

void XMLHandler::attributeLoc(tinyxml2::XMLElement* item, uint32_t lbl, uint32_t lbc, uint32_t lel, uint32_t lec,
                              const std::string& loc)
{
    setAttribute(item, "lbl", lbl);
    setAttribute(item, "lbc", lbc);
    setAttribute(item, "lel", lel);
    setAttribute(item, "lec", lec);
    setAttribute(item, "loc", loc);
}

void XMLHandler::appendCommentToDoc(const std::string& commentMsg)
{
    Doc.InsertEndChild(Doc.NewComment(xmlCommentText(commentMsg).c_str()));
}

void XMLHandler::appendElementToDoc(tinyxml2::XMLElement* elem)
{
    Doc.InsertEndChild(elem);
}

} // namespace tavix_vaded
