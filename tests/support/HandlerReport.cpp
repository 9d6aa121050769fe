#include "HandlerReport.h"

#include <gtest/gtest.h>

#include <sstream>

#include "error/TavixErrorHandler.h"

namespace tavix::test {

std::vector<std::string> handlerReportLines()
{
    testing::internal::CaptureStderr();
    TavixErrorHandler::getErrorHandler()->report();
    std::istringstream report(testing::internal::GetCapturedStderr());
    std::vector<std::string> lines;
    for (std::string line; std::getline(report, line);) {
        // Entries keep the source they were pushed for, which may be an earlier one.
        const size_t location = line.find(": line ");
        if (line.rfind("line ", 0) != 0 && location != std::string::npos) {
            line.erase(0, location + 2);
        }
        lines.push_back(line);
    }
    return lines;
}

} // namespace tavix::test
