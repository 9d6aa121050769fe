// The bench's stand-in translator: every statement gets one LINK-like record
// (a quoted name, a data area and a length by value).
#include <cstdio>
#include <cstring>

#include "host/quarn/quarn.h"

extern "C" int quarn_translate(const char*, quarn_result_t* result, int, int, int)
{
    result->fn = 0x0E02;
    result->optargflag = 7;
    result->argnum = 3;
    result->args[0].argvaltype = QUARN_ARGVALTYPE_DV_CHAR;
    std::snprintf(result->args[0].name, sizeof result->args[0].name, "'PROGB'");
    result->args[1].argvaltype = QUARN_ARGVALTYPE_DA_VOID;
    std::snprintf(result->args[1].name, sizeof result->args[1].name, "WORKA");
    result->args[2].argvaltype = QUARN_ARGVALTYPE_DV_INT16;
    result->args[2].move = 1;
    std::snprintf(result->args[2].name, sizeof result->args[2].name, "100");
    return 0;
}
