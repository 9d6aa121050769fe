// What becomes of a command's response: the rule as a table, and the same
// through the host functions the virtual machine calls.
#include <gtest/gtest.h>

#include <endian.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/CicsHost.h"
#include "tools/cicstx/CicsConditions.h"
#include "tools/cicstx/CicsTask.h"
#include "tools/cicstx/ProgramEnd.h"
#include "tools/cicstx/ProgramLevels.h"

namespace tavix::cicstx {
namespace {

using enum ConditionAction;
using enum ConditionHandling;

// The rule is checked twice: kRules goes straight through conditionAction with a table built by
// hand, then real requests go through EXEC_CICS_CALL inside a live CicsTask and program level.
// HostRequest builds those requests, and their outcome is read back from the EIB, from
// cics_get_handle_idx or from the TransactionAbend thrown. The steps of the host test share one
// task, so a label set in one step is still in force in the next.
struct RuleCase {
    const char* what;
    int32_t resp;
    bool hasResp;
    bool noHandle;
    ConditionHandling own;   // the condition's handling
    ConditionHandling error; // ERROR's handling
    ConditionAction expected;
};

const std::vector<RuleCase> kRules = {
    {"normal", 0, false, false, Default, Default, Continue},
    {"RESP takes it", 13, true, false, Default, Default, Continue},
    {"RESP wins over a label", 13, true, false, Label, Default, Continue},
    {"NOHANDLE takes it", 13, false, true, Label, Default, Continue},
    {"label", 13, false, false, Label, Default, Branch},
    {"ignored", 13, false, false, Ignore, Default, Continue},
    {"default abends", 13, false, false, Default, Default, Abend},
    {"IGNORE CONDITION ERROR covers the default", 13, false, false, Default, Ignore, Continue},
    {"an ERROR label cannot be taken", 13, false, false, Default, Label, Abend},
    {"a label wins over ERROR", 13, false, false, Label, Ignore, Branch},
    {"beyond the labels", 200, false, false, Default, Default, Abend},
};

TEST(ConditionRule, DecidesByRespNohandleAndHandling) {
    for (const RuleCase& c : kRules) {
        ConditionTable table{};
        // A response of kConditionCount or more has no entry, and storing it would write past the
        // table; such a row is decided without its own handling.
        if (c.resp < kConditionCount) table[static_cast<std::size_t>(c.resp)] = c.own;
        table[kErrorCondition] = c.error;
        EXPECT_EQ(conditionAction(c.resp, c.hasResp, c.noHandle, table), c.expected) << c.what;
    }
}

TEST(ConditionRule, AbendCodesAreThePublicOnes) {
    const std::vector<std::pair<int32_t, std::string>> codes = {
        {13, "AEIM"}, {16, "AEIP"}, {22, "AEIV"}, {27, "AEI0"}, {44, "AEYH"}, {14, "AEIN"}, {26, "AEIZ"},
        {12, "AEIL"}, {20, "AEIT"}, {999, "AEIA"}};
    for (const auto& [resp, code] : codes) EXPECT_EQ(abendCodeOf(resp), code) << resp;
}

// Requests as the virtual machine hands them over (big-endian fields).
class HostRequest {
public:
    explicit HostRequest(uint16_t fn) { record_.fn = htobe16(fn); }
    // The value goes in as big-endian bytes whatever the host's order: 44 is stored as 00 00 00
    // 2C.
    HostRequest& fullword(int slot, int32_t value) {
        const int32_t stored = static_cast<int32_t>(htobe32(static_cast<uint32_t>(value)));
        std::memcpy(&record_.arg[slot].dv_int32, &stored, 4);
        return mark(slot);
    }
    // Only the address is kept, in host form, so the buffer must outlive the call.
    HostRequest& pointer(int slot, void* at) {
        record_.arg[slot].dv_void = at;
        return mark(slot);
    }
    // The flag is the highest bit of the big-endian doubleword, so the first byte in storage
    // becomes X'80'.
    HostRequest& noHandle() {
        record_.argflag = htobe64(uint64_t{1} << 63);
        return *this;
    }
    // Points into this object: a temporary HostRequest lasts until the end of the full expression,
    // so the call must stand in the same statement.
    _cics_ecpi_args_t* record() { return &record_; }

private:
    // Bits gather in host order in argvalflag_ and are converted anew each time; slots 0 and 1
    // together give 3. A slot never set keeps its bit off, which is how a request omits an
    // argument.
    HostRequest& mark(int slot) {
        argvalflag_ |= uint64_t{1} << slot;
        record_.argvalflag = htobe64(argvalflag_);
        return *this;
    }
    _cics_ecpi_args_t record_{};
    uint64_t argvalflag_ = 0;
};

constexpr uint16_t kHandleCondition = 0x0204, kDeleteqTs = 0x0A06;
constexpr int32_t kQidErr = 44;

// EIBRESP is the big-endian fullword at offset 76 of the EIB.
int32_t eibResp(CicsTask& task) { return static_cast<int32_t>(be32toh(*reinterpret_cast<uint32_t*>(task.eib().bytes() + 76))); }

TEST(ConditionRule, HostAnswersAHandledConditionOnceAndAbendsAnUnhandledOne) {
    CicsTask task("TEST");
    LevelScope scope(task, "PROG");
    char queue[8];
    std::memcpy(queue, "NOQUEUE ", 8);
    char label[] = "'TAVIX_EXIT_44'";

    // NOHANDLE leaves the response in the EIB but selects no label, hence index 0.
    EXEC_CICS_CALL(HostRequest(kDeleteqTs).pointer(0, queue).noHandle().record());
    EXPECT_EQ(eibResp(task), kQidErr);
    EXPECT_EQ(cics_get_handle_idx(), 0);

    try {
        EXEC_CICS_CALL(HostRequest(kDeleteqTs).pointer(0, queue).record());
        ADD_FAILURE() << "no abend";
    } catch (const TransactionAbend& abend) {
        EXPECT_EQ(abend.code, "AEYH");
    }

    EXEC_CICS_CALL(HostRequest(kHandleCondition).fullword(0, kQidErr).pointer(1, label).record());
    EXEC_CICS_CALL(HostRequest(kDeleteqTs).pointer(0, queue).record());
    EXPECT_EQ(eibResp(task), kQidErr);
    // Reading the index also resets it, so the two reads must stay in this order.
    EXPECT_GT(cics_get_handle_idx(), 0);
    EXPECT_EQ(cics_get_handle_idx(), 0) << "a command served in the machine would branch again";

    // HANDLE CONDITION without a label: the default action again.
    EXEC_CICS_CALL(HostRequest(kHandleCondition).fullword(0, kQidErr).record());
    EXPECT_THROW(EXEC_CICS_CALL(HostRequest(kDeleteqTs).pointer(0, queue).record()), TransactionAbend);
}

} // namespace
} // namespace tavix::cicstx
