/*
 * Prints prefix, formatted text and flush in one call, so a caller can simply return its value.
 */
#include "BookgenError.h"

#include <cstdarg>
#include <cstdio>

int bookgenError(const char* format, ...)
{
    std::fputs("[BOOKGEN:ERROR] ", stderr);
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fflush(stderr);
    return BOOKGEN_FAILURE;
}
