#include "assembler/AST/Word.h"

#include "assembler/AST/Token.h"

namespace tavix {

Word::Word(const ASMNode* node, Token* token) : ASMNode(node), token(token) {}

std::string Word::getString() const {
    return token != nullptr ? token->getData() : std::string();
}

} // namespace tavix
