#pragma once
// Instruction: one preprocessor statement. Kind tag, no virtual operations;
// readers test getType() and use the subclass.

#include <cstdint>
#include <string>
#include <vector>

#include "preprocessor/AST/Node.h"

namespace tavix::preprocessor {

class Block;
class IdentSeqExpression;

enum InstType : int32_t {
    INST_TYPE_NONE = 0,
    INST_TYPE_DUMMY = 1,
    INST_TYPE_MODEL = 2,
    INST_TYPE_MCALL = 3,
    INST_TYPE_MACRO = 4,
    INST_TYPE_PROC = 5,
    INST_TYPE_DECL = 6,
    INST_TYPE_DC = 7,
    INST_TYPE_CONTAINS_VAR = 8,
    INST_TYPE_COMMENT = 9,
};

class Instruction : public Node {
public:
    // The label is the sequence symbol's text when given, else `labelText`
    // when it begins with ".", else empty.
    Instruction(Node* position, InstType type, IdentSeqExpression* sequenceSymbol = nullptr,
                const std::string& labelText = "");

    InstType getType() const { return Type; }
    const std::string& getLabel() const { return Label; }
    Instruction* getNext() const { return Next; }
    void setNext(Instruction* next) { Next = next; }
    Block* getParent() const { return Parent; }
    void setParent(Block* parent) { Parent = parent; }

    // "[Type : KIND]"
    std::string toString() const;

private:
    InstType Type;
    std::string Label;
    Instruction* Next;
    Block* Parent;
};

typedef std::vector<Instruction*> InstructionList;

} // namespace tavix::preprocessor
