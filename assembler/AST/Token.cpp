#include "assembler/AST/Token.h"

namespace tavix::assembler {

Token::Token(std::string fileName, uint32_t lineNo, uint32_t charPos, uint32_t length, std::string data)
    : ASMNode(std::move(fileName), lineNo, charPos, length), data(std::move(data)) {}

Token::Token(const ASMNode& sameFile, uint32_t lineNo, uint32_t charPos, uint32_t length, std::string data)
    : ASMNode(sameFile, lineNo, charPos, length), data(std::move(data)) {}

Token::Token(std::string data) : data(std::move(data)) {}

Token::Token(const ASMNode* asmNode, std::string data) : ASMNode(asmNode), data(std::move(data)) {}

} // namespace tavix::assembler
