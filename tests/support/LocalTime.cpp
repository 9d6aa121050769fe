#include "LocalTime.h"

#include <ctime>

namespace tavix::test {

std::string localTimeText(const char* format) {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    char buffer[32];
    std::strftime(buffer, sizeof(buffer), format, &parts);
    return buffer;
}

} // namespace tavix::test
