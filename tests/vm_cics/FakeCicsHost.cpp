/*
 * Plays the host's side of the bridge: calls the machine makes to the C functions at the end land
 * in one current host object, which tests script and inspect through the same accessor. Numbers in
 * requests, reports and the EIB are big-endian, so they are byte-swapped on the way in and out.
 */
#include "FakeCicsHost.h"

#include <cstring>
#include <memory>

namespace cicstest {
constexpr uint16_t kWriteqTs = 0x0A02;

namespace {
std::unique_ptr<FakeCicsHost> current = std::make_unique<FakeCicsHost>();

} // namespace

// Frees the previous host, so references to it and pointers into its areas dangle afterwards.
FakeCicsHost& resetHost() {
    current = std::make_unique<FakeCicsHost>();
    return *current;
}

FakeCicsHost& host() { return *current; }

// Writes both fullwords in one copy, as they are adjacent; 13 is stored as 00 00 00 0D.
void FakeCicsHost::setResponse(int32_t resp, int32_t resp2) {
    const uint32_t fields[2] = {__builtin_bswap32(static_cast<uint32_t>(resp)),
                                __builtin_bswap32(static_cast<uint32_t>(resp2))};
    std::memcpy(eib + tavix::cics::kEibRespOffset, fields, sizeof fields);
}

// The offset is not checked: four bytes must exist from there.
uint32_t word(const std::string& bytes, std::size_t offset) {
    uint32_t value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return __builtin_bswap32(value);
}

uint16_t half(const std::string& bytes, std::size_t offset) {
    uint16_t value;
    std::memcpy(&value, bytes.data() + offset, 2);
    return __builtin_bswap16(value);
}

// Stores only the address, so the data must outlive the hook.
void storeSetPointer(_cics_ecpi_args_t& args, int slot, const char* data) {
    std::memcpy(args.arg[slot].dv_void, &data, sizeof data);
}

void storeLength(_cics_ecpi_args_t& args, int slot, uint16_t length) {
    const uint16_t big = __builtin_bswap16(length);
    std::memcpy(args.arg[slot].dv_void, &big, 2);
}

} // namespace cicstest

using cicstest::host;

extern "C" {

int EXEC_CICS_CALL(_cics_ecpi_args_t* args) {
    cicstest::FakeCicsHost& h = host();
    const uint16_t fn = __builtin_bswap16(args->fn);
    h.requests.push_back({fn, __builtin_bswap64(args->argvalflag), *args});
    h.setResponse(0);
    // WRITEQ TS FROM (slot 1) LENGTH (slot 2, by value): the program's report.
    if (fn == cicstest::kWriteqTs)
        h.reports.emplace_back(args->arg[1].dv_char, __builtin_bswap16(static_cast<uint16_t>(args->arg[2].dv_int16)));
    h.answer = 0;
    // A hook may run a nested program whose calls reset response and answer, so it sets its own
    // afterwards.
    if (h.onCall) h.onCall(*args);
    return h.answer;
}

int cics_get_handle_idx(void) {
    ++host().handleIdxCalls;
    return host().handleIdx;
}

// Fills each non-null pointer whichever area is asked for; the area number only selects the
// counter.
int cics_address(int, int area, char** p3, char**, char** p5, char** p6, char**, char**, char**) {
    cicstest::FakeCicsHost& h = host();
    ++h.addressCalls[area];
    if (p3 != nullptr) *p3 = h.commarea;
    if (p5 != nullptr) *p5 = h.cwa;
    if (p6 != nullptr) *p6 = h.eib;
    return 0;
}

int cics_env_cwa_size(void) {
    ++host().cwaSizeCalls;
    return host().cwaSize;
}

int cics_env_tctua_size(void) { return 0; }
int cics_env_twa_size(void) { return 0; }
int cics_env_commarea_size(void) { return host().commareaSize; }
}
