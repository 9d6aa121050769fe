#include "vm/debug/commands/CommandNumber.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

namespace tavix::vm {

std::optional<int64_t> LeadingNumber(const std::string& text, int base) {
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(start, &end, base);
    if (end == start) return std::nullopt;
    // "0x" with no hexadecimal digit after it is read as the number 0.
    return static_cast<int64_t>(value);
}

std::optional<int32_t> ParseInt32(const std::string& text, int base) {
    const std::optional<int64_t> value = LeadingNumber(text, base);
    if (!value || *value < std::numeric_limits<int32_t>::min() || *value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(*value);
}

} // namespace tavix::vm
