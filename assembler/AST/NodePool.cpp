#include "assembler/AST/NodePool.h"

namespace tavix {

std::vector<NodePool::Owner>& NodePool::owners() {
    // Never destroyed: nodes stay valid until the process ends unless release() is called.
    static auto* pool = new std::vector<Owner>();
    return *pool;
}

void NodePool::release() {
    std::vector<Owner> doomed;
    doomed.swap(owners());
    while (!doomed.empty()) {
        doomed.pop_back();
    }
}

std::size_t NodePool::size() {
    return owners().size();
}

} // namespace tavix
