/*
 * Fills one fixed buffer at a column counter shared with the caller. The puts check fits before
 * copying, the fitted ones first let makeRoom write out a line that is too full, and writeOut ends
 * in clear.
 */
#include "CopybookLine.h"

#include <cstring>

CopybookLine::CopybookLine(std::FILE* copybook, bool displayMode, int& column)
    : copybook_(copybook), displayMode_(displayMode), column_(column)
{
    clear();
}

void CopybookLine::clear()
{
    std::memset(buffer_.data(), ' ', width);
    buffer_[width] = '\0';
    column_ = firstColumn;
}

void CopybookLine::writeOut()
{
    const std::size_t length = strnlen(buffer_.data(), width);
    std::fwrite(buffer_.data(), 1, length, copybook_);
    std::fputc('\n', copybook_);
    if (displayMode_) {
        std::fwrite(buffer_.data(), 1, length, stdout);
        std::fputc('\n', stdout);
    }
    clear();
}

bool CopybookLine::fits(std::size_t length) const
{
    // Callers can move the counter freely, so its range is tested first; a negative difference
    // would become a huge unsigned length.
    return column_ >= 0 && column_ <= width && length <= static_cast<std::size_t>(width - column_);
}

bool CopybookLine::placeName(std::string_view name)
{
    if (!fits(name.size()))
        return false;
    std::memcpy(buffer_.data() + column_, name.data(), name.size());
    column_ += static_cast<int>(name.size());
    return true;
}

bool CopybookLine::formatClause(std::string_view clause)
{
    if (!placeName(clause))
        return false;
    // At column 72 the mark lands in the buffer's extra last byte.
    buffer_[column_] = '\0';
    return true;
}

bool CopybookLine::makeRoom(std::size_t length)
{
    // Over 72 - 7 = 65 characters no line can help, so the refusal comes before anything is
    // written out.
    if (length > static_cast<std::size_t>(width - firstColumn))
        return false;
    if (!fits(length))
        writeOut();
    return true;
}

bool CopybookLine::placeNameFitted(std::string_view name)
{
    return makeRoom(name.size()) && placeName(name);
}

bool CopybookLine::formatClauseFitted(std::string_view clause)
{
    return makeRoom(clause.size()) && formatClause(clause);
}
