// The terminal of a batch transaction: SEND and SEND TEXT write their data as
// a line on the transaction's output, RECEIVE reads one line of standard input
// (an empty one at its end).
#include <cstdio>
#include <iostream>
#include <string>

#include "tools/cicstx/CicsCommands.h"
#include "tools/cicstx/DataDelivery.h"
#include "tools/cicstx/TransactionOutput.h"

namespace tavix::cicstx {

Response send(CicsTask&, const CicsRequest& request) {
    const std::optional<std::string_view> data = fromData(request);
    if (!data) return {RESP_LENGERR};
    std::FILE* out = transactionOutput();
    std::fwrite(data->data(), 1, data->size(), out);
    std::fputc('\n', out);
    std::fflush(out);
    return {};
}

Response receive(CicsTask& task, const CicsRequest& request) {
    std::string line;
    if (!std::getline(std::cin, line)) line.clear();
    return deliverData(task, request, line);
}

} // namespace tavix::cicstx
