// Who may open what: a DCB's open-mode word (one access) any data set but a
// VSAM cluster, an ACB's (sequential and direct access) only a cluster; a
// refusal, and a data set that is not cataloged, is named on the run-time
// message stream (standard output).
#include <string>

#include "HostIoTest.h"

namespace tavix::test {
namespace {

constexpr int kAcbInput = VEXA_OPEN_SEQUENTIAL | VEXA_OPEN_DIRECT | VEXA_OPEN_INPUT;
constexpr int kAcbUpdate = VEXA_OPEN_SEQUENTIAL | VEXA_OPEN_DIRECT | VEXA_OPEN_INOUT;

struct OpenerCase {
    const char* dsname;
    int mode;
    int refused;          // 0: the open succeeds
    std::string message;  // the line on standard output; "" for none
};

class OpenerTest : public HostIoTest {};

TEST_F(OpenerTest, EachOpenerOpensOnlyItsOrganisations) {
    host::CatalogEntry cluster = newEntry("W.KSDS", "KSDS", "", 20, 0, 3, 0);
    ASSERT_EQ(host::completeNewEntry(cluster), "");
    ASSERT_EQ(host::defineDataSet(cluster), 0);
    define("W.PS", "PS", "FB", 80);
    const std::string dcbOnCluster = "TAVIX: DD IN: data set W.KSDS is a VSAM cluster: a DCB cannot open it\n";
    const OpenerCase cases[] = {
        {"W.KSDS", kOutput, VEXA_ERR_BAD_REQUEST, dcbOnCluster},
        {"W.KSDS", kInput, VEXA_ERR_BAD_REQUEST, dcbOnCluster},
        {"W.KSDS", kDirectUpdate, VEXA_ERR_BAD_REQUEST, dcbOnCluster},
        {"W.PS", kAcbInput, VEXA_ERR_BAD_REQUEST,
         "TAVIX: DD IN: data set W.PS is not a VSAM cluster: an ACB cannot open it\n"},
        {"W.NONE", kInput, VEXA_ERR_NOT_CATALOGED, "TAVIX: DD IN: data set W.NONE is not cataloged\n"},
        {"W.NONE", kAcbInput, VEXA_ERR_NOT_CATALOGED, "TAVIX: DD IN: data set W.NONE is not cataloged\n"},
        {"W.KSDS", kAcbUpdate, 0, ""},
        {"W.PS", kInput, 0, ""},
    };
    for (const OpenerCase& c : cases) {
        setDd("IN", std::string("DSN=") + c.dsname + ",DISP=SHR");
        testing::internal::CaptureStdout();
        const int fd = open("IN", c.mode);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message) << c.dsname << " " << c.mode;
        if (c.refused != 0) {
            EXPECT_EQ(fd, c.refused) << c.dsname << " " << c.mode;
        } else {
            EXPECT_GE(fd, 0) << c.dsname << " " << c.mode;
            EXPECT_EQ(vexa_batch_close(fd, 0), 0);
        }
    }
}

// A DISP=NEW open asks its questions, then opens: a data set another process defines
// between them changes no answer of that open, and the open ends refused, naming the DD
// and the data set, never in the other's record format.
TEST_F(OpenerTest, ADispNewOpenDecidesOnOneReadingOfTheCatalog) {
    setDd("OUT", "DSN=R.X,DISP=NEW,DSORG=PS,RECFM=FB,LRECL=80");
    int type = 0, subtype = 0, dsorg = 0;
    ASSERT_EQ(vexa_dcb_get_type(dcbs("OUT"), &type, &subtype), 0);
    EXPECT_EQ(type, VEXA_TYPE_SEQUENTIAL);
    host::CatalogEntry cluster = newEntry("R.X", "KSDS", "", 20, 0, 3, 0);
    ASSERT_EQ(host::completeNewEntry(cluster), "");
    ASSERT_EQ(host::defineDataSet(cluster), 0);
    char recfm[64] = {};
    ASSERT_EQ(vexa_dcb_nvsm_info(dcbs("OUT"), &dsorg, recfm), 0);
    EXPECT_STREQ(recfm, "FB");
    testing::internal::CaptureStdout();
    EXPECT_EQ(open("OUT", kOutput), VEXA_ERR_EXISTS);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "TAVIX: DD OUT: data set R.X is cataloged already: a re-run uses DISP=OLD or MOD, or deletes it first "
              "(tavixds delete R.X)\n");
    // The next open reads the catalog again.
    ASSERT_EQ(vexa_dcb_get_type(dcbs("OUT"), &type, &subtype), 0);
    EXPECT_EQ(type, VEXA_TYPE_VSAM);
}

} // namespace
} // namespace tavix::test
