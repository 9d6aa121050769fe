#pragma once
// One 72-column copybook line being filled. Text goes in at the column counter
// (from 0; 7 is column 8) in two ways: a name is copied without an end mark, a
// clause is written with an end mark right after it (which the next piece
// overwrites). Writing the line out sends the text up to the first end mark,
// or all 72 columns when there is none, to the copybook (and, in display mode,
// to standard output) and starts a blank line at column 8.
//
// No piece is ever written past column 72: a put that would not fit returns
// false and leaves the line as it was.
#include <array>
#include <cstdio>
#include <string_view>

class CopybookLine {
public:
    static constexpr int width = 72;
    static constexpr int firstColumn = 7;

    // column is the writer's column counter, kept by the caller.
    CopybookLine(std::FILE* copybook, bool displayMode, int& column);

    void clear();  // 72 blanks, column 8
    void writeOut();

    bool placeName(std::string_view name);
    bool formatClause(std::string_view clause);

    // Fit rule: the line is written out first when the piece would pass
    // column 72; false when the piece cannot fit even a fresh line.
    bool placeNameFitted(std::string_view name);
    bool formatClauseFitted(std::string_view clause);

    void advance(int columns) { column_ += columns; }
    void moveTo(int column) { column_ = column; }
    int column() const { return column_; }

private:
    bool fits(std::size_t length) const;
    bool makeRoom(std::size_t length);

    std::FILE* copybook_;
    bool displayMode_;
    int& column_;
    std::array<char, width + 1> buffer_{};  // the end mark is '\0'
};
