#pragma once
// Node: the source position of a piece of statement text; base of every
// syntax-tree object of the preprocessor.

#include <cstdint>
#include <string>

namespace tavix::preprocessor {

class Node {
public:
    Node();
    Node(const std::string& fileName, uint32_t beginLineNo, uint32_t beginCharPos,
         uint32_t endLineNo, uint32_t endCharPos);
    explicit Node(Node* other);
    ~Node() = default;

    // Copies the file name and the four positions of `other`.
    void setNode(Node* other);
    // A new node with this node's position; the caller owns it.
    Node* getNode();
    Node* clone();

    const std::string& getFileName() const { return *FileName; }
    uint32_t getBeginLineNo() const { return BeginLineNo; }
    uint32_t getBeginCharPos() const { return BeginCharPos; }
    uint32_t getEndLineNo() const { return EndLineNo; }
    uint32_t getEndCharPos() const { return EndCharPos; }

    // "(line.col-line.col)"
    std::string getLocString() const;
    // "[file:line]" with the file name after its last "/".
    std::string getLocDebug() const;

protected:
    // File names are kept once per process and shared by every node.
    const std::string* FileName;
    uint32_t BeginLineNo;
    uint32_t BeginCharPos;
    uint32_t EndLineNo;
    uint32_t EndCharPos;
};

} // namespace tavix::preprocessor
