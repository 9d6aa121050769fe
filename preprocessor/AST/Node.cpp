#include "preprocessor/AST/Node.h"

namespace tavix {

Node::Node() : FileName("empty"), BeginLineNo(0), BeginCharPos(0), EndLineNo(0), EndCharPos(0) {}

Node::Node(const std::string& fileName, uint32_t beginLineNo, uint32_t beginCharPos, uint32_t endLineNo,
           uint32_t endCharPos)
    : FileName(fileName), BeginLineNo(beginLineNo), BeginCharPos(beginCharPos), EndLineNo(endLineNo),
      EndCharPos(endCharPos) {}

Node::Node(Node* other) : Node() { setNode(other); }

void Node::setNode(Node* other) {
    if (other == nullptr) return;
    FileName = other->FileName;
    BeginLineNo = other->BeginLineNo;
    BeginCharPos = other->BeginCharPos;
    EndLineNo = other->EndLineNo;
    EndCharPos = other->EndCharPos;
}

Node* Node::getNode() { return new Node(FileName, BeginLineNo, BeginCharPos, EndLineNo, EndCharPos); }

Node* Node::clone() { return getNode(); }

std::string Node::getLocString() const {
    return "(" + std::to_string(BeginLineNo) + "." + std::to_string(BeginCharPos) + "-" +
           std::to_string(EndLineNo) + "." + std::to_string(EndCharPos) + ")";
}

std::string Node::getLocDebug() const {
    size_t slash = FileName.rfind('/');
    std::string base = slash == std::string::npos ? FileName : FileName.substr(slash + 1);
    return "[" + base + ":" + std::to_string(BeginLineNo) + "]";
}

} // namespace tavix
