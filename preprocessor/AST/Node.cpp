/*
 * Stores source positions and formats them for messages. File names are interned in one
 * process-wide set, so a node holds only a pointer and copying a position copies no string.
 */
#include "preprocessor/AST/Node.h"

#include <unordered_set>

namespace tavix::preprocessor {

namespace {

// The returned pointer stays valid while the set grows, because unordered_set does not move its
// elements on a rehash and nothing is erased here.
const std::string* internFileName(const std::string& name) {
    static std::unordered_set<std::string> names;
    static const std::string* last = nullptr;
    // Repeating the previous name skips the hash lookup. Both statics are shared without a lock,
    // so nodes must be built by one thread at a time.
    if (last == nullptr || *last != name)
        last = &*names.insert(name).first;
    return last;
}

} // namespace

Node::Node() : FileName(internFileName("empty")), BeginLineNo(0), BeginCharPos(0), EndLineNo(0), EndCharPos(0) {}

Node::Node(const std::string& fileName, uint32_t beginLineNo, uint32_t beginCharPos, uint32_t endLineNo,
           uint32_t endCharPos)
    : FileName(internFileName(fileName)), BeginLineNo(beginLineNo), BeginCharPos(beginCharPos), EndLineNo(endLineNo),
      EndCharPos(endCharPos) {}

// Delegating first gives the "empty" position, which remains when other is null because setNode
// then returns at once.
Node::Node(Node* other) : Node() { setNode(other); }

void Node::setNode(Node* other) {
    if (other == nullptr) return;
    FileName = other->FileName;
    BeginLineNo = other->BeginLineNo;
    BeginCharPos = other->BeginCharPos;
    EndLineNo = other->EndLineNo;
    EndCharPos = other->EndCharPos;
}

Node* Node::getNode() { return new Node(*FileName, BeginLineNo, BeginCharPos, EndLineNo, EndCharPos); }

Node* Node::clone() { return getNode(); }

std::string Node::getLocString() const {
    return "(" + std::to_string(BeginLineNo) + "." + std::to_string(BeginCharPos) + "-" +
           std::to_string(EndLineNo) + "." + std::to_string(EndCharPos) + ")";
}

std::string Node::getLocDebug() const {
    size_t slash = FileName->rfind('/');
    std::string base = slash == std::string::npos ? *FileName : FileName->substr(slash + 1);
    return "[" + base + ":" + std::to_string(BeginLineNo) + "]";
}

} // namespace tavix::preprocessor
