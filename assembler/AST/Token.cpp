#include "assembler/AST/Token.h"

namespace tavix::assembler {

Token::Token(std::string fileName, uint32_t lineNo, uint32_t charPos, uint32_t length, std::string data)
    : ASMNode(std::move(fileName), lineNo, charPos, length), data(std::move(data)) {}

Token::Token(const ASMNode& sameFile, uint32_t lineNo, uint32_t charPos, uint32_t length, std::string data)
    : ASMNode(sameFile, lineNo, charPos, length), data(std::move(data)) {}

Token::Token(std::string data) : data(std::move(data)) {}

Token::Token(const ASMNode* asmNode, std::string data) : ASMNode(asmNode), data(std::move(data)) {}

void Token::setData(std::string text) {
    if (!holdsTextInPlace()) {
        data = std::move(text);
        return;
    }
    // The pool may have forgotten this token: keep a short text in place, and have the
    // pool destroy the token once its text needs memory of its own.
    if (text.size() <= IN_PLACE_TEXT) {
        data.assign(text);
        return;
    }
    data = std::move(text);
    NodePool::rememberForgottenNode(this);
}

} // namespace tavix::assembler
