/*
 * Gives a word the text of its token, or a static empty string without one, so getString() can
 * return a reference.
 */
#include "assembler/AST/Word.h"

#include "assembler/AST/Token.h"

namespace tavix::assembler {

Word::Word(const ASMNode* node, Token* token) : ASMNode(node), token(token) {}

namespace {

const std::string noText;

} // namespace

const std::string& Word::getString() const {
    return token != nullptr ? token->getString() : noText;
}

} // namespace tavix::assembler
