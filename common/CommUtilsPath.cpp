// Splitting of colon-separated path variables into directory lists.
#include "common/CommUtils.h"

#include <cstdlib>
#include <string_view>

namespace tavix {

std::vector<std::string> CommUtils::ParseEnvPath(
    std::vector<std::pair<std::string, bool>> path_list)
{
    std::vector<std::string> result;
    for (auto& [text, isVariable] : path_list) {
        if (!isVariable) {
            if (!text.empty()) {
                result.push_back(std::move(text));
            }
            continue;
        }
        const char* value = std::getenv(text.c_str());
        if (value == nullptr) {
            continue;
        }
        // An empty piece would stand for the current directory: it is skipped.
        std::string_view rest(value);
        while (true) {
            const size_t colon = rest.find(':');
            const std::string_view piece = rest.substr(0, colon);
            if (!piece.empty()) {
                result.emplace_back(piece);
            }
            if (colon == std::string_view::npos) {
                break;
            }
            rest.remove_prefix(colon + 1);
        }
    }
    return result;
}

} // namespace tavix
