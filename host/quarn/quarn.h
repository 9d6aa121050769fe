#pragma once
// The EXEC CICS translator's C interface: one statement text in, one result
// record out. The layout is fixed (native byte order, x86-64 alignment): the
// preprocessor reads the record, and the kinds and flags reach the virtual
// machine's CICS entry unchanged.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Argument kinds; the number is what the generated header block carries.
typedef enum _quarn_argvaltype_t {
    QUARN_ARGVALTYPE_NOTHING = 0,
    QUARN_ARGVALTYPE_DV_INT16 = 1,
    QUARN_ARGVALTYPE_DV_INT32 = 2,
    QUARN_ARGVALTYPE_DV_ALPHANUMERIC = 3,
    QUARN_ARGVALTYPE_DV_CHAR = 4,
    QUARN_ARGVALTYPE_DV_VOID = 5,
    QUARN_ARGVALTYPE_DA_INT16 = 6,
    QUARN_ARGVALTYPE_DA_INT32 = 7,
    QUARN_ARGVALTYPE_DA_PK4 = 8,
    QUARN_ARGVALTYPE_DA_PK8 = 9,
    QUARN_ARGVALTYPE_DA_CHAR = 10,
    QUARN_ARGVALTYPE_DA_VOID = 11,
    QUARN_ARGVALTYPE_CVDA = 12,
    QUARN_ARGVALTYPE_PTRVAL = 13,
    QUARN_ARGVALTYPE_PTRREF = 14,
    QUARN_ARGVALTYPE_NAME = 15,
    QUARN_ARGVALTYPE_HHMMSS = 16,
    QUARN_ARGVALTYPE_LABEL = 17,
    QUARN_ARGVALTYPE_NAME_CHAR = 18,
    QUARN_ARGVALTYPE_NAME_VOID = 19,
    QUARN_ARGVALTYPE_EIB = 20
} quarn_argvaltype_t;

enum {
    QUARN_MAX_ARGS = 96,      // entries of quarn_result_t::args
    QUARN_MAX_NAME = 64       // characters of an argument text, without its NUL
};

typedef struct _quarn_argval_t {
    int32_t move;                      // DV_INT16/DV_INT32: 1 = the name is a constant passed by value
    quarn_argvaltype_t argvaltype;     // argument kind
    char name[QUARN_MAX_NAME + 1];     // operand text, NUL-terminated
} quarn_argval_t;

typedef struct _quarn_result_t {
    int16_t fn;                        // function code (EIBFN)
    int16_t fn_sup;                    // sub-function
    uint64_t optargflag;               // bit 2^k: argument slot k has a value
    uint64_t optflag;                  // options without argument
    int32_t argnum;                    // valid entries of args, 0..96
    int32_t toomany;
    quarn_argval_t args[QUARN_MAX_ARGS]; // indexed by slot
} quarn_result_t;

// Translates "EXEC CICS ...;". Returns 0 when the record is filled, -1 when
// the translator cannot serve at all, any other value for a refused statement.
// A refused statement's record names its fault and holds nothing else: argnum
// 2, args[0].name the command's words as far as they were read ("DELAY"),
// args[1].name the option or condition at fault; either is empty when the
// fault has none.
int quarn_translate(const char* cicsstmt, quarn_result_t* result, int pgmlang, int dbg, int flags);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#include <cstddef>
static_assert(sizeof(quarn_argvaltype_t) == 4);
static_assert(sizeof(quarn_argval_t) == 76);
static_assert(offsetof(quarn_argval_t, move) == 0);
static_assert(offsetof(quarn_argval_t, argvaltype) == 4);
static_assert(offsetof(quarn_argval_t, name) == 8);
static_assert(sizeof(quarn_result_t) == 7328);
static_assert(offsetof(quarn_result_t, fn) == 0);
static_assert(offsetof(quarn_result_t, fn_sup) == 2);
static_assert(offsetof(quarn_result_t, optargflag) == 8);
static_assert(offsetof(quarn_result_t, optflag) == 16);
static_assert(offsetof(quarn_result_t, argnum) == 24);
static_assert(offsetof(quarn_result_t, toomany) == 28);
static_assert(offsetof(quarn_result_t, args) == 32);
#endif
