#pragma once
// Fills the result record from a command and the option words that follow it.
#include <span>
#include <string>

#include "host/quarn/QuarnCommandTable.h"
#include "host/quarn/QuarnStatus.h"
#include "host/quarn/StatementTokens.h"
#include "host/quarn/quarn.h"

namespace quarn {

// The record must be cleared before; on a refusal it is left part filled and
// `faultWord` is the option or condition at fault.
QuarnStatus fillRecord(const QuarnCommand& command, std::span<const QuarnToken> options, quarn_result_t& result,
                       std::string& faultWord);

} // namespace quarn
