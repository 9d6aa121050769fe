#pragma once
// What quarn_translate returns: 0 when the record is filled, a positive code
// naming the fault of a refused statement.

namespace quarn {

enum class QuarnStatus : int {
    Filled = 0,
    NoStatement = 1,           // no text or no record handed in
    NotExecCics = 2,           // the text does not begin with EXEC CICS
    MissingSemicolon = 3,      // the text does not end with ";"
    UnbalancedParentheses = 4,
    UnbalancedQuotes = 5,
    UnknownCommand = 6,
    UnknownOption = 7,
    DuplicateOption = 8,
    MissingArgument = 9,
    UnexpectedArgument = 10,
    ArgumentTooLong = 11,      // over 64 characters
    ArgumentNotAllowed = 12,   // a literal or term where a data area or label is needed
    TooManyConditions = 13,
    OutOfMemory = 14
};

constexpr int statusCode(QuarnStatus status) { return static_cast<int>(status); }

} // namespace quarn
