// ASMNode's file-name intern table: one per process, never freed.
#include <atomic>
#include <mutex>
#include <string>
#include <unordered_set>

#include "assembler/AST/ASMNode.h"

namespace tavix::assembler {

namespace {

struct FileNameTable {
    std::mutex mutex;
    std::unordered_set<std::string> names; // elements never move nor die
    std::atomic<const std::string*> last{nullptr};
};

FileNameTable& fileNameTable() {
    // Never destroyed: nodes may outlive static destruction.
    static auto* table = new FileNameTable();
    return *table;
}

} // namespace

// Not constinit: clang 14 cannot evaluate libstdc++'s std::string constructor at compile
// time. Nodes made during static initialization only take its address.
const std::string ASMNode::emptyFileName{};

const std::string* ASMNode::internFileName(const std::string& name) {
    if (name.empty()) {
        return &emptyFileName;
    }
    FileNameTable& table = fileNameTable();
    // Fast path: a source's nodes mostly share one name.
    const std::string* last = table.last.load(std::memory_order_acquire);
    if (last != nullptr && *last == name) {
        return last;
    }
    std::lock_guard<std::mutex> lock(table.mutex);
    const std::string* interned = &*table.names.insert(name).first;
    table.last.store(interned, std::memory_order_release);
    return interned;
}

} // namespace tavix::assembler
