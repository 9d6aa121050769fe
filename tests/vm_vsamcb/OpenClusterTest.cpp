// SHOWCB and TESTCB on clusters defined and loaded with tavixds and opened
// by the program: the values the cluster gives, the feedback of the last
// request, and a record query that consumes nothing.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ProgramText.h"
#include "ServiceStep.h"

namespace tavix::test {
namespace {

using ::testing::HasSubstr;

// A cluster of 20-byte records under DD FILEA: defined with `type`
// (KSDS: key of 4 bytes at 0), loaded with `records` (one a line).
std::map<std::string, std::optional<std::string>> cluster(const ServiceStep& program, const std::string& type,
                                                          const std::vector<std::string>& records) {
    std::vector<std::string> define = {"define", "JOB.CLUSTER", "--" + type, "--lrecl", "20"};
    if (type == "ksds") define.insert(define.end(), {"--keylen", "4", "--keyoff", "0"});
    const RunResult defined = program.step().tavixds(define);
    EXPECT_EQ(defined.status, 0) << defined.out << defined.err;
    if (!records.empty()) {
        std::string text;
        for (const std::string& r : records) text += r + "\n";
        const RunResult loaded = program.step().tavixds({"load", "JOB.CLUSTER", program.step().hostFile("in.txt", text)});
        EXPECT_EQ(loaded.status, 0) << loaded.out << loaded.err;
    }
    return {{"DD_FILEA", "DSN=JOB.CLUSTER,DISP=SHR"}};
}

const char* kData = "OUT      DC    5F'-1'\n"
                    "REC      DC    CL20' '\n"
                    "KEY      DC    CL4'K009'\n"
                    "MYACB    ACB   DDNAME=FILEA,MACRF=(KEY,SEQ,DIR,IN)\n"
                    "SEQRPL   RPL   ACB=MYACB,AREA=REC,AREALEN=20,OPTCD=(KEY,SEQ)\n"
                    "DIRRPL   RPL   ACB=MYACB,AREA=REC,AREALEN=20,ARG=KEY,OPTCD=(KEY,DIR)\n";

// SHOWCB of the ACB gives the cluster's values; asking whether a record can
// be read takes none: the GETs after it return the first and second
// records, and the question asked at the end says no.
TEST(ShowcbOpen, AcbFieldsAndARecordQueryThatConsumesNothing) {
    ServiceStep program("         OPEN  (MYACB)\n" +
                            continued({"SHOWCB ACB=MYACB,AREA=OUT,LENGTH=20,", "FIELDS=(AVAIL,ERROR,KEYLEN,LRECL,RKP)"}) +
                        "         TVXDBGMEM OUT(20),0\n"
                        "         SHOWCB ACB=MYACB,AREA=OUT,LENGTH=4,FIELDS=(AVAIL)\n"
                        "         GET   RPL=SEQRPL\n"
                        "         TVXDBGMEM REC(11),1\n"
                        "         LA    1,SEQRPL\n"
                        "         VCBCALL 76\n"
                        "         ST    0,OUT\n"
                        "         TVXDBGMEM OUT(4),0\n"
                        "         SHOWCB ACB=MYACB,AREA=OUT,LENGTH=4,FIELDS=(AVAIL)\n"
                        "         GET   RPL=SEQRPL\n"
                        "         TVXDBGMEM REC(11),1\n"
                        "         SHOWCB ACB=MYACB,AREA=OUT,LENGTH=4,FIELDS=(AVAIL)\n"
                        "         TVXDBGMEM OUT(4),0\n"
                        "         CLOSE (MYACB)\n"
                        "         SR    15,15\n",
                        kData);
    const RunResult r = program.run(cluster(program, "ksds", {"K002 second", "K001 first"}));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, words({1, 0, 4, 20, 0}) + "Length=[0000000000000011], Hex=[0x4b30303120666972737420], Char=[K001 first ]\n" +
                         words({10}) +
                         "Length=[0000000000000011], Hex=[0x4b303032207365636f6e64], Char=[K002 second]\n" +
                         words({0}) + "RC=0\n");
}

// After a keyed read of a key the cluster lacks, the RPL's and the ACB's
// feedback is 16.
TEST(ShowcbOpen, FeedbackOfARecordNotFound) {
    ServiceStep program("         OPEN  (MYACB)\n"
                        "         GET   RPL=DIRRPL\n"
                        "         SHOWCB RPL=DIRRPL,AREA=OUT,LENGTH=4,FIELDS=(FDBK)\n"
                        "         SHOWCB ACB=MYACB,AREA=OUT+4,LENGTH=4,FIELDS=(ERROR)\n"
                        "         TVXDBGMEM OUT(8),0\n"
                        "         CLOSE (MYACB)\n"
                        "         SR    15,15\n",
                        kData);
    const RunResult r = program.run(cluster(program, "ksds", {"K001 first"}));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr(words({16, 16})));
}

struct TypeCase {
    const char* type;
    const char* atrb;
    bool holds;
};

// TESTCB ATRB holds when the open cluster is of a type named.
TEST(TestcbOpen, AttributesOfTheOpenCluster) {
    const TypeCase cases[] = {{"ksds", "(KSDS)", true},       {"ksds", "(ESDS,RRDS)", false},
                              {"esds", "(KSDS,ESDS)", true},  {"esds", "(RRDS)", false},
                              {"rrds", "(RRDS)", true},       {"rrds", "(KSDS)", false}};
    for (const TypeCase& c : cases) {
        ServiceStep program(std::string("         OPEN  (MYACB)\n"
                                        "         TESTCB ACB=MYACB,ATRB=") +
                                c.atrb +
                                "\n"
                                "         LA    3,2\n"
                                "         BNE   NOTTYPE\n"
                                "         SR    3,3\n"
                                "NOTTYPE  CLOSE (MYACB)\n"
                                "         LR    15,3\n",
                            kData);
        const RunResult r = program.run(cluster(program, c.type, {}));
        EXPECT_EQ(r.status, c.holds ? 0 : 2) << c.type << c.atrb << r.out << r.err;
        EXPECT_THAT(r.out, HasSubstr(c.holds ? "RC=0\n" : "RC=2\n")) << c.type << c.atrb;
    }
}

// An ESDS: nothing to read in an empty one; after two reads the RPL shows
// the second record's relative byte address and length.
TEST(ShowcbOpen, EntrySequencedAddressesAndAnEmptyCluster) {
    const char* body = "         OPEN  (MYACB)\n"
                       "         SHOWCB ACB=MYACB,AREA=OUT,LENGTH=4,FIELDS=(AVAIL)\n"
                       "         GET   RPL=SEQRPL\n"
                       "         GET   RPL=SEQRPL\n"
                       "         SHOWCB RPL=SEQRPL,AREA=OUT+4,LENGTH=8,FIELDS=(RBA,RECLEN)\n"
                       "         TVXDBGMEM OUT(12),0\n"
                       "         CLOSE (MYACB)\n"
                       "         SR    15,15\n";
    ServiceStep loaded(body, kData);
    const RunResult r = loaded.run(cluster(loaded, "esds", {"AAAA", "BBBBBB"}));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr(words({1, 4, 6})));

    ServiceStep empty("         OPEN  (MYACB)\n"
                      "         SHOWCB ACB=MYACB,AREA=OUT,LENGTH=4,FIELDS=(AVAIL)\n"
                      "         TVXDBGMEM OUT(4),0\n"
                      "         CLOSE (MYACB)\n"
                      "         SR    15,15\n",
                      kData);
    const RunResult e = empty.run(cluster(empty, "rrds", {}));
    ASSERT_EQ(e.status, 0) << e.out << e.err;
    EXPECT_THAT(e.out, HasSubstr(words({0})));
}

} // namespace
} // namespace tavix::test
