#pragma once
// The exported entry interface of libtavixVM: the only way into the virtual
// machine for native code. Every function but the log-level pair creates the
// machine in batch mode on first use.
//
// Linkage: TAVIX_VM_LOAD, TAVIX_VM_DLSYM, TAVIX_GET_PROGRAM_INFO and
// TAVIX_VM_CLEAR have plain C names (bound by name by the native loader); the
// others, both TAVIX_VM_ENTRY forms among them, are C++ functions whose mangled
// names generated entry code links with, so `tavix_param` and the parameter
// lists must stay exactly as they are.
#include <cstdint>

#define TAVIX_VM_EXPORT __attribute__((visibility("default")))

// One caller buffer of an entry call (32 bytes).
struct tavix_param {
    int64_t length;     // bytes in addr
    int64_t elemCnt;    // nested records in elemListAddr; 0 for a plain buffer
    char* addr;         // the caller's buffer
    char* elemListAddr; // nested tavix_param records, or null
};

// Runs entry `entryName` of program `programName` as a task (a run nested in
// another belongs to the caller's): what its ENQs still hold at its end is
// released. The buffers are copied in before and back after the run. Returns
// the low 32 bits of register 15.
TAVIX_VM_EXPORT int TAVIX_VM_ENTRY(const char* programName, const char* entryName, tavix_param param[],
                                   int paramCnt);
// The same with the program name as entry name.
TAVIX_VM_EXPORT int TAVIX_VM_ENTRY(const char* programName, tavix_param param[], int paramCnt);

extern "C" {
// Loads "<name>.asmo" from the colon-separated directories of lib_path (or
// takes the loaded program): the entry's VM address, or -1.
TAVIX_VM_EXPORT int TAVIX_VM_LOAD(const char* name, const char* lib_path);
// Host pointer of entry `name` and the size of the program of that name
// (null and 0 when unknown). Always 0.
TAVIX_VM_EXPORT int TAVIX_GET_PROGRAM_INFO(const char* name, void*& ptr, int& size);
// Symbol from the process, else from library dlopen_name (kept open until clear).
TAVIX_VM_EXPORT void* TAVIX_VM_DLSYM(const char* dlopen_name, const char* dlsym_name);
// Resets the machine for the next transaction, releases the resources its ENQs still hold
// and clears the host call parameters. Always 0.
TAVIX_VM_EXPORT int TAVIX_VM_CLEAR();
}

// Parameter areas shared with native code. VM addresses taken by
// TAVIX_POP_PARAM and returned by TAVIX_PUSH_PARAM are in network byte order.
TAVIX_VM_EXPORT unsigned int TAVIX_PUSH_PARAM(char* ptr, int length);
TAVIX_VM_EXPORT char* TAVIX_POP_PARAM(unsigned int addr);
TAVIX_VM_EXPORT void TAVIX_COPY_VIRTUAL_TO_TAVIX(unsigned int dest, char* src, int length);
TAVIX_VM_EXPORT char* TAVIX_GET_VIRTUAL_ADDR(unsigned int lc);
TAVIX_VM_EXPORT void TAVIX_SHOW_PARAM_MAP();

// CICS areas handed to the CICS bridge (kept until TAVIX_VM_CLEAR).
TAVIX_VM_EXPORT void TAVIX_PUSH_CICS_CWA(char* cwaPtr, int cwaLen);
TAVIX_VM_EXPORT void TAVIX_PUSH_CICS_TWA(char* twaPtr, int twaLen);
TAVIX_VM_EXPORT void TAVIX_PUSH_CICS_TCTUA(char* tctua, int tctuaLen);
TAVIX_VM_EXPORT void TAVIX_PUSH_CICS_COMMAREA(char* comm, int commLen);
TAVIX_VM_EXPORT void TAVIX_PUSH_CICS_EIB_(char* eib, int eibLen);
TAVIX_VM_EXPORT void TAVIX_POP_CICS_CWA(char* cwaPtr);
TAVIX_VM_EXPORT void TAVIX_POP_CICS_TWA(char* twaPtr);
TAVIX_VM_EXPORT void TAVIX_POP_CICS_TCTUA(char* tctua);
TAVIX_VM_EXPORT void TAVIX_POP_CICS_COMMAREA(char* comm);
TAVIX_VM_EXPORT void TAVIX_POP_CICS_EIB(char* eib);

// Diagnostics.
TAVIX_VM_EXPORT void TAVIX_SET_LOGLEVEL(int level);
TAVIX_VM_EXPORT int TAVIX_GET_LOGLEVEL();
// The sixteen general registers as text; valid until the next call.
TAVIX_VM_EXPORT const char* TAVIX_VM_DUMP_REG();
