#pragma once
#include <string>
#include <vector>

namespace tavix::test {

// The lines the process-wide error handler reports now, each without the "<source>: "
// in front of its "line N:": in-process tests check location and text.
std::vector<std::string> handlerReportLines();

} // namespace tavix::test
