// Parameter lists written by hand (CICSBAD): how the words and descriptor
// pairs become slots and host arguments, register operands, HANDLE
// CONDITION labels, and the lists the bridge refuses.
#include <cstring>

#include "CicsTestBase.h"

namespace cicstest {
namespace {

using ListTest = CicsTest;

TEST_F(ListTest, SlotNumbersComeFromTheDescriptorPairsNotFromWordPositions) {
    EXPECT_EQ(static_cast<uint32_t>(run("CICSBAD", "TWOARGS")), 0x11111111u);
    ASSERT_EQ(host().requests.size(), 1u);
    const Request& request = host().requests[0];
    EXPECT_EQ(request.fn, 0x7001);
    EXPECT_EQ(request.argValueFlags, 0x24u);
    // Slot 5: the fullword of the first word, by value as stored.
    const char fullword[4] = {0x00, 0x00, 0x04, 0x57};
    EXPECT_EQ(std::memcmp(request.record.arg[5].dv_alphanumeric, fullword, 4), 0);
    // Slot 2: a pointer to the text the second word addresses.
    EXPECT_EQ(std::string(request.record.arg[2].dv_char, 8), "HELLO   ");
    for (int slot = 0; slot < 96; ++slot) {
        if (slot != 2 && slot != 5) {
            EXPECT_EQ(request.record.arg[slot].dv_int64, 0) << "slot " << slot;
        }
    }
    // No RESP target: the host is asked about a HANDLE label; no EIB is known.
    EXPECT_EQ(host().handleIdxCalls, 1);
}

TEST_F(ListTest, AnAddressBelow16IsARegisterOnlyForTheAreaKinds) {
    host().onCall = [](_cics_ecpi_args_t& args) {
        const char value[4] = {0x01, 0x02, 0x03, 0x04};
        std::memcpy(args.arg[1].dv_char, value, 4);
    };
    // Slot 1 (kind DA_INT32, word 6): the host writes register 6's low word.
    EXPECT_EQ(static_cast<uint32_t>(run("CICSBAD", "REGARGS")), 0x01020304u);
    // Slot 0 (kind DV_INT32, word 5): the fullword at storage address 5.
    ASSERT_EQ(host().requests.size(), 1u);
    EXPECT_EQ(std::memcmp(host().requests[0].record.arg[0].dv_alphanumeric, TAVIX_GET_VIRTUAL_ADDR(5), 4), 0);
}

TEST_F(ListTest, HandleConditionWithoutLabelRecordsNoLabel) {
    run("CICSBAD", "SETLBL");
    const uint64_t label = cics().getExitAddr(13);
    EXPECT_NE(label, 0u);
    EXPECT_LT(label, 0x1000000u);
    EXPECT_STREQ(host().requests.back().record.arg[1].dv_char, "'TAVIX_EXIT_13'");

    // In the same outermost run (nested, from the host's answer to SETLBL's
    // request): the HANDLE CONDITION without a label drops the label.
    static bool nested;
    nested = false;
    host().onCall = [](_cics_ecpi_args_t&) {
        if (nested) return;
        nested = true;
        TAVIX_VM_ENTRY("CICSBAD", "NOLABEL", nullptr, 0);
    };
    run("CICSBAD", "SETLBL");
    EXPECT_EQ(cics().getExitAddr(13), 0u);
    EXPECT_EQ(host().requests.back().record.arg[1].dv_char, nullptr);
}

struct RefusedList {
    const char* entry;
    const char* message;
};

class RefusedListTest : public CicsTest, public ::testing::WithParamInterface<RefusedList> {};

TEST_P(RefusedListTest, EndsTheRunBeforeTheHostIsCalled) {
    // A host call would end the run with status 7.
    host().onCall = [](_cics_ecpi_args_t&) { std::_Exit(7); };
    EXPECT_EXIT(runShowingOutput("CICSBAD", GetParam().entry), ::testing::ExitedWithCode(255), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, RefusedListTest,
    ::testing::Values(RefusedList{"BIGCOND", "HANDLE CONDITION NUMBER 128 IS OUT OF RANGE"},
                      RefusedList{"BIGSLOT", "NAMES SLOT 96"},
                      RefusedList{"NOEND", "HAS NO END MARK WITHIN 96 WORDS"},
                      RefusedList{"BIGKIND", "HAS KIND 21"},
                      RefusedList{"VOIDKIND", "what is QUARN_ARGVALTYPE_DV_VOID\\?"},
                      RefusedList{"FARVALUE", "SLOT 0 AT X'3FFFFFFD' LIES OUTSIDE STORAGE"},
                      RefusedList{"FARPTR", "SLOT 0 AT X'3FFFFFFF' LIES OUTSIDE STORAGE"}),
    [](const ::testing::TestParamInfo<RefusedList>& info) { return std::string(info.param.entry); });

} // namespace
} // namespace cicstest
