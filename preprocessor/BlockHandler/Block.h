#pragma once
// Block: one run of instructions between two dummy markers. A macro's
// blocks form a doubly linked chain; a block starts at every sequence
// symbol so that AIF and AGO can branch to it.
#include <string>

namespace tavix::preprocessor {

class Instruction;

class Block {
public:
    explicit Block(std::string label);
    // Frees nothing: instructions live until the process ends.
    ~Block() = default;

    // Links the instruction before the tail marker and makes it the pivot.
    void addInstruction(Instruction* inst);
    // Puts the block between this block and its next block.
    void insertNext(Block* block);

    const std::string& getLabel() const { return Label; }
    void setLabel(const std::string& label) { Label = label; }
    Block* getPrevBlock() const { return PrevBlock; }
    void setPrevBlock(Block* block) { PrevBlock = block; }
    Block* getNextBlock() const { return NextBlock; }
    void setNextBlock(Block* block) { NextBlock = block; }
    Instruction* getInstHead() const { return InstHead; }
    Instruction* getInstTail() const { return InstTail; }

    std::string toString() const;

private:
    std::string Label;
    Instruction* InstHead;
    Instruction* InstTail;
    Instruction* InstPivot;
    Block* PrevBlock = nullptr;
    Block* NextBlock = nullptr;
};

} // namespace tavix::preprocessor
