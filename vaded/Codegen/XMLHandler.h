#pragma once
// XMLHandler: builds one document of the miner over tinyxml2 and saves it.
// Every text placed in the document is made valid XML first (XmlText.h).
#include <cstdint>
#include <string>

#include <tinyxml2.h>

namespace tavix_vaded {

class XMLHandler {
public:
    XMLHandler();
    XMLHandler(const XMLHandler&) = delete;
    XMLHandler& operator=(const XMLHandler&) = delete;

    // A new empty document that starts with the XML declaration; no current element.
    void initialize();
    // Writes the indented document under the name ("stdout", "stderr" or a
    // file): true, or false with the reason in `error`.
    bool saveFile(const char* fileName, std::string& error);

    void setRetElement(tinyxml2::XMLElement* element) { RetElement = element; }
    tinyxml2::XMLElement* getRetElement() const { return RetElement; }

    tinyxml2::XMLText* newText(const std::string& text);
    // Creates an unattached element and makes it current.
    tinyxml2::XMLElement* newRetElement(const char* name);

    void setAttribute(tinyxml2::XMLElement* elem, const char* name, const std::string& value);
    void setAttribute(tinyxml2::XMLElement* elem, const char* name, int32_t value);
    void setAttribute(tinyxml2::XMLElement* elem, const char* name, uint32_t value);

    void appendChildLast(tinyxml2::XMLNode* item, tinyxml2::XMLNode* parent);
    // Inserts item after the last child element whose (lbl, lbc) is smaller
    // than its own; at the end when there is none.
    void appendChildOrdered(tinyxml2::XMLElement* item, tinyxml2::XMLElement* parent);
    void attributeLoc(tinyxml2::XMLElement* item, uint32_t lbl, uint32_t lbc, uint32_t lel, uint32_t lec,
                      const std::string& loc);

    void appendCommentToDoc(const std::string& commentMsg);
    void appendElementToDoc(tinyxml2::XMLElement* elem);

private:
    tinyxml2::XMLDocument Doc{true, tinyxml2::PRESERVE_WHITESPACE};
    tinyxml2::XMLElement* RetElement = nullptr;
};

} // namespace tavix_vaded
