#pragma once
// Token and node locations of the miner: file name, line and column from 1;
// the end column of a location is one past its last character.
#include <cstdint>
#include <ostream>
#include <string>

namespace tavix_vaded {

class position {
public:
    void initialize(const std::string* fn = nullptr, uint32_t l = 1, uint32_t c = 1)
    {
        filename = fn;
        line = l;
        column = c;
    }

    // Moves the column by `count`; never below 1.
    void columns(int count)
    {
        const int64_t moved = static_cast<int64_t>(column) + count;
        column = moved < 1 ? 1 : static_cast<uint32_t>(moved);
    }

    const std::string* filename = nullptr;
    uint32_t line = 1;
    uint32_t column = 1;
};

class location {
public:
    location() = default;
    explicit location(const position& p) : begin(p), end(p) {}

    void initialize(const std::string* fn = nullptr, uint32_t l = 1, uint32_t c = 1)
    {
        begin.initialize(fn, l, c);
        end = begin;
    }

    // The next token starts where the last one ended.
    void step() { begin = end; }
    void columns(int count = 1) { end.columns(count); }

    position begin;
    position end;
};

inline std::ostream& operator<<(std::ostream& out, const position& pos)
{
    if (pos.filename != nullptr)
        out << *pos.filename << ':';
    return out << pos.line << '.' << pos.column;
}

// file:line.col, then -col or -line.col for the last column when it differs.
inline std::ostream& operator<<(std::ostream& out, const location& loc)
{
    const uint32_t lastColumn = loc.end.column > 0 ? loc.end.column - 1 : 0;
    out << loc.begin;
    if (loc.end.line > loc.begin.line)
        out << '-' << loc.end.line << '.' << lastColumn;
    else if (lastColumn > loc.begin.column)
        out << '-' << lastColumn;
    return out;
}

} // namespace tavix_vaded
