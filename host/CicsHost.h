#pragma once
// The CICS host: the functions a transaction process supplies to the virtual
// machine for EXEC CICS requests and the CICS data areas. Bound weakly: a
// process that runs no CICS program need not supply them (host/HostCall.h
// reports a missing one when it is called).
#include <cstddef>
#include <cstdint>

#include "host/HostWeak.h"

extern "C" {

// One argument of a request: a value or a pointer, by the argument's kind.
typedef union _cics_ecpi_arg_t {
    int16_t dv_int16;
    int32_t dv_int32;
    int64_t dv_int64;
    char dv_alphanumeric[8];
    char* dv_char;
    void* dv_void;
} _cics_ecpi_arg_t;

// One EXEC CICS request. fn, fn_sup, argvalflag and argflag hold the bytes of
// the program's descriptor as they stand there (big-endian); arg[k] is the
// argument of slot k.
typedef struct _cics_ecpi_args_t {
    uint16_t fn;
    uint16_t fn_sup;
    char filler1[4];
    uint64_t argvalflag;
    uint64_t argflag;
    int32_t pgmlang;
    int32_t lineno;
    int32_t stacklen;
    char filler2[4];
    void* stackptr;
    void* ctx;
    _cics_ecpi_arg_t arg[96];
} _cics_ecpi_args_t;

// Performs the command the record describes: writes output values through the
// argument pointers, sets EIBRESP and EIBRESP2 in the host EIB and, for a SET
// option, stores a host pointer to the data into the SET argument's 8 bytes
// with its length in the LENGTH argument's halfword. The result is
// tavix::cics::kEndRun when the command ends the program's run (RETURN,
// XCTL): the machine then stops running it at once, as at its exit address.
TAVIX_HOST_WEAK int EXEC_CICS_CALL(_cics_ecpi_args_t* args);
// Above 0 when a HANDLE CONDITION applies to the last command's response.
TAVIX_HOST_WEAK int cics_get_handle_idx(void);
// Stores the host address of one data area through the one pointer that is not
// null: COMMAREA p3, CWA p5, EIB p6, TCTUA p7, TWA p8 (p4 and p9 stay null).
// `zero` is always 0; `area` is the area's number (1, 4, 8, 16, 32).
TAVIX_HOST_WEAK int cics_address(int zero, int area, char** p3, char** p4, char** p5, char** p6, char** p7,
                                 char** p8, char** p9);
// The program's run ends by an abend the machine raised (a program check:
// ASRA): a host running a transaction ends that transaction as an EXEC CICS
// ABEND ends it (its call does not return); with no transaction running it
// returns and the step ends.
TAVIX_HOST_WEAK void cics_abend(const char* code);
// Lengths of the data areas; 0 or less when the area does not exist.
TAVIX_HOST_WEAK int cics_env_cwa_size(void);
TAVIX_HOST_WEAK int cics_env_tctua_size(void);
TAVIX_HOST_WEAK int cics_env_twa_size(void);
TAVIX_HOST_WEAK int cics_env_commarea_size(void);
}

namespace tavix::cics {

// The EXEC interface block as programs see it (DFHEIBLK), 85 bytes; EIBRESP
// and EIBRESP2 are big-endian fullwords.
inline constexpr int kEibLength = 85;
inline constexpr std::size_t kEibRespOffset = 76;
inline constexpr std::size_t kEibResp2Offset = 80;

// A COMMAREA pointer of this value means "no COMMAREA".
inline constexpr uintptr_t kNoCommarea = 0xFF000000u;

// The result of EXEC_CICS_CALL for a command that ends the program's run.
inline constexpr int kEndRun = 1;

} // namespace tavix::cics

static_assert(sizeof(_cics_ecpi_arg_t) == 8);
static_assert(offsetof(_cics_ecpi_args_t, argvalflag) == 8);
static_assert(offsetof(_cics_ecpi_args_t, pgmlang) == 24);
static_assert(offsetof(_cics_ecpi_args_t, stackptr) == 40);
static_assert(offsetof(_cics_ecpi_args_t, arg) == 56);
static_assert(sizeof(_cics_ecpi_args_t) == 56 + 96 * 8);
