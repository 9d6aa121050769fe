#pragma once
// One lexeme of the source.
#include <cstdint>
#include <string>
#include <utility>

#include "assembler/AST/ASMNode.h"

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
    void setData(std::string text) { data = std::move(text); }

private:
    std::string data;
};

} // namespace tavix::assembler
