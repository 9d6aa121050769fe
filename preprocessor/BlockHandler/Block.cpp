/*
 * Keeps a block's instructions in a linked list between two marker instructions, and splices new
 * blocks into the chain right after an existing one.
 */
#include "preprocessor/BlockHandler/Block.h"

#include <iostream>

#include "preprocessor/AST/Instruction.h"
#include "preprocessor/Resource/ErrorInformationPool.h"

namespace tavix::preprocessor {

namespace {

Instruction* newMarker() {
    Node position;
    return new Instruction(&position, INST_TYPE_DUMMY);
}

} // namespace

Block::Block(std::string label)
    : Label(std::move(label)), InstHead(newMarker()), InstTail(newMarker()), InstPivot(InstHead) {
    InstHead->setNext(InstTail);
    InstHead->setParent(this);
    InstTail->setParent(this);
}

void Block::addInstruction(Instruction* inst) {
    if (inst == nullptr)
        return;
    // The pivot is the last instruction added, so its successor is the tail marker; it must be
    // read before the pivot is relinked, or the tail is lost.
    inst->setNext(InstPivot->getNext());
    InstPivot->setNext(inst);
    inst->setParent(this);
    InstPivot = inst;
}

void Block::insertNext(Block* block) {
    if (NextBlock == nullptr || block == nullptr) {
        std::cerr << "NULL Reference" << std::endl;
        ErrorInformationPool::GetInstance()->AddErrorInformation(
            ErrorInformation("NULL Reference", -1, "", 0, 0, 0, 0));
        return;
    }
    // The old successor has to be rewired before NextBlock is overwritten.
    block->setPrevBlock(this);
    block->setNextBlock(NextBlock);
    NextBlock->setPrevBlock(block);
    NextBlock = block;
}

std::string Block::toString() const {
    return "";
}

} // namespace tavix::preprocessor
