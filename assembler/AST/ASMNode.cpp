// ASMNode's name intern table (file and section names): one per process, never freed.
#include <array>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "assembler/AST/ASMNode.h"

namespace tavix::assembler {

namespace {

// Names are found by number in chunks that never move, so a reader takes no lock.
constexpr uint32_t CHUNK_SIZE = 1024;
constexpr uint32_t CHUNK_COUNT = 4096;

struct FileNameTable {
    std::mutex mutex;
    std::unordered_map<std::string, uint32_t> numbers; // name to number, 1 and up
    std::array<std::atomic<const std::string**>, CHUNK_COUNT> chunks{};
    uint32_t nextNumber = 1;
    std::atomic<uint32_t> last{0}; // the number given out last
};

FileNameTable& fileNameTable() {
    // Never destroyed: nodes may outlive static destruction.
    static auto* table = new FileNameTable();
    return *table;
}

// Not constinit: clang 14 cannot evaluate libstdc++'s std::string constructor at compile
// time. Nodes made during static initialization only hold its number.
const std::string emptyFileName{};

} // namespace

const std::string& ASMNode::nameOf(uint32_t number) {
    if (number == EMPTY_NAME_NUMBER) {
        return emptyFileName;
    }
    const std::string** chunk = fileNameTable().chunks[number / CHUNK_SIZE].load(std::memory_order_acquire);
    return *chunk[number % CHUNK_SIZE];
}

uint32_t ASMNode::internName(const std::string& name) {
    if (name.empty()) {
        return EMPTY_NAME_NUMBER;
    }
    FileNameTable& table = fileNameTable();
    // Fast path: a source's nodes mostly share one name.
    const uint32_t last = table.last.load(std::memory_order_acquire);
    if (last != EMPTY_NAME_NUMBER && nameOf(last) == name) {
        return last;
    }
    std::lock_guard<std::mutex> lock(table.mutex);
    const auto [found, added] = table.numbers.emplace(name, table.nextNumber);
    const uint32_t number = found->second;
    if (added) {
        if (number / CHUNK_SIZE >= CHUNK_COUNT) {
            throw std::length_error("too many source file or section names");
        }
        std::atomic<const std::string**>& chunk = table.chunks[number / CHUNK_SIZE];
        if (chunk.load(std::memory_order_relaxed) == nullptr) {
            chunk.store(new const std::string*[CHUNK_SIZE](), std::memory_order_release);
        }
        // The map's keys never move nor die.
        chunk.load(std::memory_order_relaxed)[number % CHUNK_SIZE] = &found->first;
        ++table.nextNumber;
    }
    table.last.store(number, std::memory_order_release);
    return number;
}

} // namespace tavix::assembler
