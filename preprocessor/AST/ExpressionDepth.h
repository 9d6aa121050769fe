#pragma once
// Depth of a recursive walk over an expression tree. The grammar builds
// trees of any depth; a walk goes no deeper than MAX_EXPRESSION_DEPTH levels,
// so that the program's stack holds it.
#include <cstdint>

namespace tavix::preprocessor {

constexpr int32_t MAX_EXPRESSION_DEPTH = 1000;

// One walker's levels in progress.
struct ExpressionWalk {
    int32_t level = 0;
    // Set once the walk has said it went too deep; cleared when it ends.
    bool told = false;
};

// One level of a walk, for the time of the guard.
class ExpressionDepth {
public:
    explicit ExpressionDepth(ExpressionWalk& walk) : Walk(walk) { ++Walk.level; }
    ~ExpressionDepth() {
        if (--Walk.level == 0)
            Walk.told = false;
    }
    ExpressionDepth(const ExpressionDepth&) = delete;
    ExpressionDepth& operator=(const ExpressionDepth&) = delete;

    bool tooDeep() const { return Walk.level > MAX_EXPRESSION_DEPTH; }
    // True the first time a walk goes too deep: it is said once.
    bool tellTooDeep() {
        if (!tooDeep() || Walk.told)
            return false;
        Walk.told = true;
        return true;
    }

private:
    ExpressionWalk& Walk;
};

} // namespace tavix::preprocessor
