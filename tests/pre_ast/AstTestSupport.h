#pragma once
// Helpers of the syntax-tree tests: a text rendering of expression trees, the
// set of nodes in a tree, and the error records added while a body runs.

#include <functional>
#include <set>
#include <string>

#include "preprocessor/AST/AST.h"

namespace tavix::test {

// Positions used by the tests.
preprocessor::Node* pos(uint32_t line = 1, uint32_t begin = 1, uint32_t end = 2);

// "ARITH_UMIN(VAR &A, -)" and so on; "-" for none; targets as "->bound".
std::string render(preprocessor::Expression* expr);

// Every expression object of the tree (itself included).
std::set<const void*> nodesOf(preprocessor::Expression* expr);

struct ErrorCapture {
    std::string stderrText;
    std::vector<std::string> records;  // messages of the new error records
    std::vector<int32_t> codes;
};

// Runs `body`, returning what it wrote to standard error and the error records it added.
ErrorCapture captureErrors(const std::function<void()>& body);

} // namespace tavix::test
