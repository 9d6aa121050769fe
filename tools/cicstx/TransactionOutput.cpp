#include "tools/cicstx/TransactionOutput.h"

namespace tavix::cicstx {

namespace {
std::FILE* output = nullptr; // null: standard output
} // namespace

std::FILE* transactionOutput() { return output != nullptr ? output : stdout; }

void setTransactionOutput(std::FILE* stream) { output = stream; }

} // namespace tavix::cicstx
