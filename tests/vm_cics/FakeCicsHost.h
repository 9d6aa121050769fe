#pragma once
// A CICS host for the tests, defined in the test executable: it binds the
// machine's weak references to EXEC_CICS_CALL, cics_get_handle_idx,
// cics_address and cics_env_*. It records every request, keeps the bytes a
// program reports with WRITEQ TS FROM(...) LENGTH(...), sets EIBRESP and
// EIBRESP2 in its EIB as a test scripts them, and runs a test's hook.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/CicsHost.h"

namespace cicstest {

struct Request {
    uint16_t fn;          // EIBFN as a number
    uint64_t argValueFlags;
    _cics_ecpi_args_t record; // as the host received it
};

struct FakeCicsHost {
    char eib[tavix::cics::kEibLength] = {};
    char commarea[16] = {};
    char cwa[512] = {};
    int commareaSize = 0;
    int cwaSize = 0;

    std::vector<Request> requests;
    std::vector<std::string> reports;
    std::map<int, int> addressCalls; // cics_address calls by area
    int cwaSizeCalls = 0;
    int handleIdx = 0;
    int handleIdxCalls = 0;
    // Runs after the request is recorded (EIBRESP already set to 0).
    std::function<void(_cics_ecpi_args_t&)> onCall;
    // What EXEC_CICS_CALL answers; set to 0 before each onCall.
    int answer = 0;

    void setResponse(int32_t resp, int32_t resp2 = 0);
};

// The process's fake host, reset to its initial state.
FakeCicsHost& resetHost();
FakeCicsHost& host();

// Big-endian numbers of a report.
uint32_t word(const std::string& bytes, std::size_t offset);
uint16_t half(const std::string& bytes, std::size_t offset);

// The host pointer that a SET argument receives.
void storeSetPointer(_cics_ecpi_args_t& args, int slot, const char* data);
// The big-endian halfword a LENGTH argument points to.
void storeLength(_cics_ecpi_args_t& args, int slot, uint16_t length);

} // namespace cicstest
