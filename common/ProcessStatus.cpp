#include "common/ProcessStatus.h"

#include <cstdio>
#include <cstring>

namespace tavix {

std::optional<std::string> processStatusField(std::string_view field)
{
    std::FILE* status = std::fopen("/proc/self/status", "re");
    if (status == nullptr) {
        return std::nullopt;
    }
    std::optional<std::string> value;
    char line[256];
    while (!value && std::fgets(line, sizeof line, status) != nullptr) {
        const std::string_view text(line, std::strcspn(line, "\n"));
        if (text.size() > field.size() && text.substr(0, field.size()) == field && text[field.size()] == ':') {
            const std::string_view rest = text.substr(field.size() + 1);
            const std::size_t start = rest.find_first_not_of(" \t");
            value = std::string(start == std::string_view::npos ? std::string_view() : rest.substr(start));
        }
    }
    std::fclose(status);
    return value;
}

} // namespace tavix
