#pragma once
// A name or operation field.
#include <string>
#include <utility>

#include "assembler/AST/ASMNode.h"
#include "assembler/AST/NodePool.h"

namespace tavix::assembler {

class Token;

class Word : public ASMNode {
public:
    Word(const ASMNode* node, Token* token);
    ~Word() override = default;

    Token* getToken() const { return token; }
    // The token's text; empty without a token.
    const std::string& getString() const;

private:
    Token* token;
};

// Only plain values and pointers to pooled objects: the pool need not destroy it.
template <>
inline constexpr bool poolMayForget<Word> = true;

} // namespace tavix::assembler
