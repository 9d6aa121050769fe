#pragma once
// Syntax node base of the assembler.
//
// Every node of the assembler's syntax tree derives from ASMNode, which is the
// node's source location (line, column, length: a TavixSourceLocation, so the
// error handler takes a node wherever it takes a location) plus the name of its
// file. File names are interned: every node points at one shared, never freed
// copy of its file name (assembler/AST/ASMNode.cpp).
#include <cstdint>
#include <string>
#include <utility>

#include "error/TavixSourceLocation.h"

namespace tavix::assembler {

class ASMNode : public TavixSourceLocation {
public:
    // Empty file name; line, column and length 0.
    ASMNode() : fileName(&emptyFileName) {}

    // Stores the four values passed.
    ASMNode(std::string fileName, uint32_t lineNo, uint32_t charPos, uint32_t length)
        : TavixSourceLocation(lineNo, charPos, length),
          fileName(fileName.empty() ? &emptyFileName : internFileName(fileName)) {}

    // Location of a node made from a parent node (which may be null): line,
    // column and length of the parent (0 for a null parent); the file name is
    // always the empty text.
    explicit ASMNode(const ASMNode* node)
        : TavixSourceLocation(node != nullptr ? TavixSourceLocation(*node) : TavixSourceLocation()),
          fileName(&emptyFileName) {}

    // A node of the same file as sameFile (sharing its file name) at another place.
    ASMNode(const ASMNode& sameFile, uint32_t lineNo, uint32_t charPos, uint32_t length)
        : TavixSourceLocation(lineNo, charPos, length), fileName(sameFile.fileName) {}

    // Copies all four fields, the file name included.
    ASMNode(const ASMNode& other) = default;
    ASMNode& operator=(const ASMNode& other) = default;

    // The only virtual operation: a node may be destroyed through its base.
    virtual ~ASMNode() = default;

    const std::string& getFileName() const { return *fileName; }

private:
    const std::string* fileName; // interned, never null

    // The shared empty file name.
    static const std::string emptyFileName;
    // The process-wide shared copy of name (never freed).
    static const std::string* internFileName(const std::string& name);
};

} // namespace tavix::assembler
