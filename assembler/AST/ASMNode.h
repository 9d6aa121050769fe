#pragma once
// Syntax node base of the assembler.
//
// Every node of the assembler's syntax tree derives from ASMNode, which is the
// node's source location (line, column, length: a TavixSourceLocation, so the
// error handler takes a node wherever it takes a location) plus the name of its
// file. File names are interned: every node holds the number of one shared, never
// freed copy of its file name (assembler/AST/ASMNode.cpp), which fits in the room
// the location leaves before the next 8-byte boundary. Other names shared by many
// nodes (section names) use the same table through internName and nameOf.
#include <cstdint>
#include <string>
#include <utility>

#include "error/TavixSourceLocation.h"

namespace tavix::assembler {

class ASMNode : public TavixSourceLocation {
public:
    // Empty file name; line, column and length 0.
    ASMNode() = default;

    // Stores the four values passed.
    ASMNode(std::string fileName, uint32_t lineNo, uint32_t charPos, uint32_t length)
        : TavixSourceLocation(lineNo, charPos, length),
          fileNumber(internName(fileName)) {}

    // Location of a node made from a parent node (which may be null): line,
    // column and length of the parent (0 for a null parent); the file name is
    // always the empty text.
    explicit ASMNode(const ASMNode* node)
        : TavixSourceLocation(node != nullptr ? TavixSourceLocation(*node) : TavixSourceLocation()) {}

    // A node of the same file as sameFile (sharing its file name) at another place.
    ASMNode(const ASMNode& sameFile, uint32_t lineNo, uint32_t charPos, uint32_t length)
        : TavixSourceLocation(lineNo, charPos, length), fileNumber(sameFile.fileNumber) {}

    // Copies all four fields, the file name included.
    ASMNode(const ASMNode& other) = default;
    ASMNode& operator=(const ASMNode& other) = default;

    // The only virtual operation: a node may be destroyed through its base.
    virtual ~ASMNode() = default;

    const std::string& getFileName() const { return nameOf(fileNumber); }

    // The empty name has number 0.
    static constexpr uint32_t EMPTY_NAME_NUMBER = 0;
    // The number of the process-wide shared copy of name (never freed).
    static uint32_t internName(const std::string& name);
    // The interned name of a number internName gave out.
    static const std::string& nameOf(uint32_t number);

private:
    uint32_t fileNumber = EMPTY_NAME_NUMBER; // interned name
};

} // namespace tavix::assembler
