/*
 * Starts a new huge block when the current one lacks room, and serves the request from its first
 * bytes.
 */
#include "assembler/AST/SmallObjectPool.h"

namespace tavix::assembler {

void* SmallObjectPool::carveFromNewBlock(std::size_t bytes) {
    blockNext = static_cast<char*>(allocateHugeBlock());
    blockEnd = blockNext + HUGE_BLOCK_SIZE;
    void* object = blockNext;
    blockNext += bytes;
    return object;
}

} // namespace tavix::assembler
