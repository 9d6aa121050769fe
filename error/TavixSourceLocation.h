#pragma once
// Where a diagnostic points in a source: line, column and length.
//
// An entry of the error handler may be tied to a location; the handler prints
// getLocation() in front of the entry's message. Whatever has a place in a
// source (the assembler's syntax nodes) derives from this type.
#include <cstdint>
#include <string>

#include "error/TavixErrorApi.h"

namespace tavix {

class TavixSourceLocation {
public:
    // Line, column and length 0.
    constexpr TavixSourceLocation() = default;
    constexpr TavixSourceLocation(uint32_t lineNo, uint32_t charPos, uint32_t length)
        : lineNo(lineNo), charPos(charPos), length(length) {}

    uint32_t getLineNo() const { return lineNo; }
    uint32_t getCharPos() const { return charPos; }
    uint32_t getLength() const { return length; }

    // "line %d:" filled with the line number, e.g. "line 7:".
    TAVIX_ERROR_API std::string getLocation() const;

private:
    uint32_t lineNo = 0;
    uint32_t charPos = 0;
    uint32_t length = 0;
};

} // namespace tavix
