#pragma once
// One lexeme of the source. Tokens are pool nodes (newNode); a token whose text fits in
// the string's inline room owns no memory, so the pool forgets it (most tokens).
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "assembler/AST/ASMNode.h"
#include "assembler/AST/NodePool.h"

namespace tavix::assembler {

class Token : public ASMNode {
public:
    Token(std::string fileName, uint32_t lineNo, uint32_t charPos, uint32_t length, std::string data);
    // A token of the same file as sameFile, without looking its file name up again.
    Token(const ASMNode& sameFile, uint32_t lineNo, uint32_t charPos, uint32_t length, std::string data);
    explicit Token(std::string data);
    Token(const ASMNode* asmNode, std::string data);
    ~Token() override = default;

    std::string getData() const { return data; }
    const std::string& getString() const { return data; }
    void setData(std::string text);

    // Whether the text lives inside the token (no memory of its own): true for texts of up
    // to 15 characters in every standard library.
    bool holdsTextInPlace() const { return data.capacity() <= IN_PLACE_TEXT; }

private:
    static constexpr std::size_t IN_PLACE_TEXT = 15;
    std::string data;
};

template <>
inline bool poolMayForgetObject<Token>(const Token& token) {
    return token.holdsTextInPlace();
}

} // namespace tavix::assembler
