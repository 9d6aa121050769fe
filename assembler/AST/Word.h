#pragma once
// A name or operation field.
#include <string>
#include <utility>

#include "assembler/AST/ASMNode.h"

namespace tavix {

class Token;

class Word : public ASMNode {
public:
    Word(const ASMNode* node, Token* token);
    ~Word() override = default;

    Token* getToken() const { return token; }
    // The token's text; empty without a token.
    std::string getString() const;

private:
    Token* token;
};

} // namespace tavix
