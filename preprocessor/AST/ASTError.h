#pragma once
// Error report of the syntax-tree, evaluation and analysis guards: the
// message and a line end on standard error, and an error record (code -1).
// While a statement is in hand both name its file and line.

#include <string>

namespace tavix::preprocessor {

class Node;

void reportASTError(const std::string& message);

// Makes `where` the statement that reports name until the guard ends.
class ReportLocation {
public:
    explicit ReportLocation(const Node* where);
    ~ReportLocation();
    ReportLocation(const ReportLocation&) = delete;
    ReportLocation& operator=(const ReportLocation&) = delete;

private:
    const Node* Previous;
};

} // namespace tavix::preprocessor
