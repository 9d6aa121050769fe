/*
 * Feeds arbitrary bytes to the source reader and aborts as soon as a result breaks one of its
 * rules. readPreSource drives a LineHandler through the same cycle for each statement: initialize,
 * read, then split into a record, until the reader returns a negative code. The fuzzer entry point
 * calls it unless TAVIX_FUZZ_REPLAY is defined, so a replay build can call readPreSource directly.
 */
#include "ReaderFuzz.h"

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "preprocessor/LineHandler/LineHandler.h"

using namespace tavix::preprocessor;

namespace tavix::fuzz {

namespace {

// Stays active in builds where assert is compiled out, and an abort is something a fuzzer records
// as a crash.
void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// Looks for blanks alone, so a tab at either end passes; an empty field passes too.
bool trimmed(const std::string& text)
{
    return text.empty() || (text.front() != ' ' && text.back() != ' ');
}

} // namespace

std::size_t readPreSource(const uint8_t* data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    LineHandler reader;
    std::size_t records = 0;
    std::size_t lines = 0;
    while (true) {
        reader.initialize();
        const int rc = reader.readStatement(&in);
        check(reader.getLineCount() >= 1);
        lines += static_cast<std::size_t>(reader.getLineCount());
        // Every card is read once: no more cards than lines, plus the reads that meet the end.
        check(lines <= size + 2);
        if (rc < 0) {
            break;
        }
        // The caller owns the returned statement. Null means that the card gives no record, and
        // reading goes on.
        std::unique_ptr<Statement> statement(reader.segmentStatement());
        if (!statement) {
            continue;
        }
        ++records;
        check(statement->getLine().size() <= 82);
        if (statement->getType() == STMT_TYPE_INST) {
            const auto* inst = static_cast<const InstStatement*>(statement.get());
            check(trimmed(inst->getName()) && trimmed(inst->getOpCode()) && trimmed(inst->getOperand()));
            check(inst->getName().find('\n') == std::string::npos);
            check(inst->getOperand().find('\n') == std::string::npos);
        }
    }
    return records;
}

} // namespace tavix::fuzz

#if !defined(TAVIX_FUZZ_REPLAY)
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    tavix::fuzz::readPreSource(data, size);
    return 0;
}
#endif
