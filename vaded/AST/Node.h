#pragma once
// Location base of every node of the miner's syntax tree. A position of 0
// marks a node without a location.
#include <cstddef>
#include <cstdint>
#include <string>

#include "vaded/AST/Recycling.h"

namespace tavix_vaded {

class Visitor;

// The one copy of a file name that nodes point to; it lives until the process ends.
const std::string& sharedFileName(const std::string& name);

class Node {
public:
    // File name "empty", all positions 0.
    Node();
    // `ec` points one past the last character; the node keeps the last
    // column itself (ec - 1; 0 stays 0).
    Node(const std::string& fileName, uint32_t bl, uint32_t bc, uint32_t el, uint32_t ec);
    // As above, for a name from sharedFileName (null: an empty name).
    Node(const std::string* sharedName, uint32_t bl, uint32_t bc, uint32_t el, uint32_t ec);
    // Copies the location of `node`; null gives an empty name and 0s.
    explicit Node(Node* node);

    void SetNode(Node* node);

    const std::string& GetFileName() const { return *file_name_; }
    uint32_t GetStartRow() const { return start_row_; }
    uint32_t GetStartCol() const { return start_col_; }
    uint32_t GetEndRow() const { return end_row_; }
    uint32_t GetEndCol() const { return end_col_; }

    // "(row.col-row.col)", for example (3.10-3.14).
    std::string GetLocString() const;
    // "[file:row]" with the file name after its last "/".
    std::string GetLocDebug() const;

    void accept(Visitor* v);

    // Nodes are freed as the class they were made as (never through a base class).
    static void* operator new(std::size_t size) { return takeNodeMemory(size); }
    static void operator delete(void* block, std::size_t size) { giveNodeMemory(block, size); }

protected:
    const std::string* file_name_; // from sharedFileName
    uint32_t start_row_ = 0;
    uint32_t start_col_ = 0;
    uint32_t end_row_ = 0;
    uint32_t end_col_ = 0;
};

} // namespace tavix_vaded
