// The terminal of a batch transaction: SEND and SEND TEXT write their data as
// a line on the transaction's output, RECEIVE reads one line of standard input
// (an empty one at its end).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/cicstx/BoundedLine.h"
#include "tools/cicstx/CicsCommands.h"
#include "tools/cicstx/DataDelivery.h"
#include "tools/cicstx/TransactionOutput.h"

namespace tavix::cicstx {

namespace {

// Longest input line: the most a halfword LENGTH can tell.
constexpr std::size_t kLongestInputLine = 32767;

} // namespace

Response send(CicsTask&, const CicsRequest& request) {
    const std::optional<std::string_view> data = fromData(request);
    if (!data) return {RESP_LENGERR};
    std::FILE* out = transactionOutput();
    std::fwrite(data->data(), 1, data->size(), out);
    std::fputc('\n', out);
    std::fflush(out);
    return {};
}

// A line longer than the longest gives its first bytes and LENGERR; standard input
// is then read no further, and later RECEIVEs answer IOERR. A failed read is IOERR.
Response receive(CicsTask& task, const CicsRequest& request) {
    static LineLimit lines{kLongestInputLine}; // standard input's lines so far
    const bool cutBefore = lines.cut();
    std::string line;
    switch (readBoundedLine(stdin, lines, line)) {
    case BoundedLine::Line:
    case BoundedLine::End: return deliverData(task, request, line);
    case BoundedLine::TooLong: {
        std::fprintf(stderr, "TAVIX: RECEIVE %s\n", lines.message("standard input").c_str());
        if (cutBefore) return {RESP_IOERR};
        const Response delivered = deliverData(task, request, line);
        return {delivered.resp == RESP_NORMAL ? RESP_LENGERR : delivered.resp};
    }
    case BoundedLine::Failed:
        std::fprintf(stderr, "TAVIX: RECEIVE cannot read standard input: %s\n", std::strerror(errno));
        return {RESP_IOERR};
    }
    return {RESP_IOERR};
}

} // namespace tavix::cicstx
