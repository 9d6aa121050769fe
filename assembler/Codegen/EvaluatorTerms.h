#pragma once
// Values of self-defining terms.
#include <cstdint>
#include <string_view>

namespace tavix::assembler::evaluator_terms {

// The text read as a signed number in base 10, 16 or 2: an optional sign, then digits
// of the base up to the first other character; beyond 64 bits the nearest limit.
int64_t readNumber(std::string_view text, unsigned base);

// Each character's code shifted in from the right; the last eight characters survive.
int64_t characterValue(std::string_view text);

} // namespace tavix::assembler::evaluator_terms
