// DYNALLOC end to end: a data set allocated NEW while the program runs is
// written, cataloged, allocated again and read back, and its DD is gone after
// the free; malformed and refused requests end or answer as they must.
#include <gtest/gtest.h>

#include <string>

#include "DataSetStep.h"

namespace tavix::test {
namespace {

constexpr int kEnded = -1;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(Dynalloc, NewDataSetIsWrittenCatalogedReadAndFreed) {
    DataSetStep step("DYNNEW");
    const RunResult run = step.run({});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(contains(run.out, "DYNALLOC: fenn_allocate success ddname: (OUTFILE), dsname: (PAY.MASTER), handle: ("))
        << run.out;
    EXPECT_TRUE(contains(run.out, "DYNALLOC: fenn_unallocate success ddname: (INFILE), handle: (0)")) << run.out;
    EXPECT_TRUE(contains(run.out + run.err, "DDNAME(INFILE)")) << run.out << run.err;

    const RunResult list = step.tavixds({"list", "PAY.MASTER"});
    ASSERT_EQ(list.status, 0) << list.out << list.err;
    EXPECT_TRUE(contains(list.out, "PAY.MASTER")) << list.out;
    EXPECT_TRUE(contains(list.out, " PS    FB       20")) << list.out;
    EXPECT_EQ(step.unloadBinary("PAY.MASTER"), fixedRecord("FIRST RECORD", 20) + fixedRecord("SECOND RECORD", 20));
}

// A re-run of DYNNEW: its NEW allocation of PAY.MASTER, cataloged by the first
// run, says why beside the code (RC 4), and the data set is left as it was.
TEST(Dynalloc, NewOfACatalogedNameSaysItIsCatalogedAlready) {
    DataSetStep step("DYNNEW");
    const RunResult first = step.run({});
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    const std::string records = step.unloadBinary("PAY.MASTER");

    const RunResult rerun = step.run({});
    EXPECT_TRUE(contains(rerun.out, "RC=4\n")) << rerun.out;
    EXPECT_TRUE(contains(rerun.out, "TAVIX: DD OUTFILE: data set PAY.MASTER is cataloged already: a re-run uses "
                                    "DISP=OLD or MOD, or deletes it first (tavixds delete PAY.MASTER)"))
        << rerun.out;
    EXPECT_TRUE(contains(rerun.err, "DYNALLOC: fenn_allocate PAY.MASTER error(-2102)")) << rerun.err;
    EXPECT_EQ(step.unloadBinary("PAY.MASTER"), records);
}

// DYNCASES runs the request of CASES(index); `answer` is its register 15
// (the program's return code), or kEnded when the process ends with status
// 255; `out` and `err` are text each stream must hold.
TEST(Dynalloc, MalformedAndRefusedRequests) {
    const struct {
        int index;
        int answer;
        std::string out;
        std::string err;
    } cases[] = {
        {0, kEnded, "DYNALLOC: invalid DYNALLOC PARAM", ""},
        {1, kEnded, "", "DYNALLOC: verbe code = 3 not implemented"},
        {2, kEnded, "DYNALLOC: not supported key1 in text unit: verbCode(1), key field1(5), key field2(1)", ""},
        {3, kEnded, "DYNALLOC: not supported key2 in text unit: verbCode(1), key field1(0), key field2(99)", ""},
        {4, kEnded, "DYNALLOC: not supported key1 in text unit: verbCode(2), key field1(8), key field2(0)", ""},
        {5, kEnded, "DYNALLOC: not supported key2 in text unit: verbCode(2), key field1(0), key field2(4)", ""},
        {6, 4, "DYNALLOC: lorn_get error NODD (", ""},
        {7, kEnded, "DYNALLOC: not supported status disposition", ""},
        {8, kEnded, "DYNALLOC: not supported normal disposition", ""},
        {9, kEnded, "DYNALLOC: not supported abnormal disposition", ""},
        {10, kEnded, "DYNALLOC: not supported normal disposition", ""},
        {11, 4, "", "DYNALLOC: DD name longer than 255 characters, request refused"},
        {12, 4, "", "DYNALLOC: unit longer than 10 characters, request refused"},
        {13, 4, "", "DYNALLOC: volume list longer than 4095 characters, request refused"},
        {14, 4,
         "DYNALLOC: not supported SYSOUT class\nDYNALLOC: not supported SYSOUT name\n"
         "DYNALLOC: not supported DALCLOSE\nDYNALLOC: not supported DSORG value: 128\n",
         "DYNALLOC: fenn_allocate  error("},
    };
    DataSetStep step("DYNCASES");
    for (const auto& c : cases) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", c.index);
        const RunResult run = step.run({}, {"--param-hex", hex});
        if (c.answer == kEnded)
            EXPECT_EQ(run.status, 255) << c.index << "\n" << run.out << run.err;
        else
            EXPECT_TRUE(contains(run.out, "RC=" + std::to_string(c.answer) + "\n")) << c.index << "\n" << run.out;
        EXPECT_TRUE(contains(run.out, c.out)) << c.index << "\n" << run.out;
        EXPECT_TRUE(contains(run.err, c.err)) << c.index << "\n" << run.err;
        EXPECT_FALSE(contains(run.out + run.err, "success")) << c.index << "\n" << run.out << run.err;
    }
    const RunResult list = step.tavixds({"list"});
    EXPECT_FALSE(contains(list.out, "PAY.CASES")) << list.out;
}

} // namespace
} // namespace tavix::test
