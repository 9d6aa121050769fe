// CATALOG, LOCATE, OBTAIN and SCRATCH through the CAMLST lists of
// samples/maclib: CATSVC runs one request on a name and a serial and reports
// register 15 as its RC, and the request's work area (96 bytes, X'EE' before
// the request) as a REPORT record.
#include <gtest/gtest.h>

#include <string>

#include "DataSetStep.h"

using namespace tavix::test;

namespace {

constexpr char kVolume[] = "TAVIX1"; // the data-set root's volume
const std::string kUntouched(96, '\xEE');

std::string padded(const std::string& text, std::size_t width) { return text + std::string(width - text.size(), ' '); }

std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

// The work area with `text` written at `offset`.
std::string areaWith(std::size_t offset, const std::string& text) {
    std::string area = kUntouched;
    return area.replace(offset, text.size(), text);
}

class CatalogStep : public testing::Test {
protected:
    void SetUp() override {
        if (!dataSetToolsBuilt()) GTEST_SKIP() << "the tools are not built";
    }
    void define(const std::vector<std::string>& args) { ASSERT_EQ(step.tavixds(args).status, 0); }
    // CATSVC with the request letter, the name and the serial.
    RunResult request(char letter, const std::string& dsname, const std::map<std::string, std::string>& env = {},
                      const std::string& volser = kVolume) const {
        const std::string param = std::string(1, letter) + padded(dsname, 44) + padded(volser, 6);
        return step.run({{"REPORT", step.hostFile("area.dat") + ",RECFM=F,LRECL=96"}}, {"--param-text", param}, env);
    }
    std::string area() const { return step.read("area.dat"); }
    bool cataloged(const std::string& dsname) const {
        return step.tavixds({"list"}).out.find(dsname) != std::string::npos;
    }

    DataSetStep step{"CATSVC"};
};

std::string rc(int value) { return "RC=" + std::to_string(value) + "\n"; }

// OBTAIN of data sets of each organisation: DSORG at 38, RECFM at 40, LRECL
// at 44, nothing else.
struct Attributes {
    const char* name;
    const char* organisation;
    const char* recfm;
    const char* lrecl;
    std::string written; // bytes 38 to 45
};

const Attributes kAttributes[] = {
    {"SequentialFba", "--ps", "FBA", "133", bytes({0x40, 0x00, 0x94, 0xEE, 0xEE, 0xEE, 0x00, 0x85})},
    {"PartitionedVb", "--po", "VB", "84", bytes({0x02, 0x00, 0x50, 0xEE, 0xEE, 0xEE, 0x00, 0x54})},
    {"DirectF", "--da", "F", "80", bytes({0x20, 0x00, 0x80, 0xEE, 0xEE, 0xEE, 0x00, 0x50})},
    {"UndefinedA", "--ps", "UA", "200", bytes({0x40, 0x00, 0xC4, 0xEE, 0xEE, 0xEE, 0x00, 0xC8})},
};

class ObtainAttributes : public CatalogStep, public testing::WithParamInterface<Attributes> {};

TEST_P(ObtainAttributes, WritesDsorgRecfmAndLrecl) {
    const Attributes& a = GetParam();
    define({"define", "PAY.MASTER", a.organisation, "--recfm", a.recfm, "--lrecl", a.lrecl});
    const RunResult run = request('O', "PAY.MASTER");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(area(), areaWith(38, a.written));
    EXPECT_TRUE(cataloged("PAY.MASTER"));
}

INSTANTIATE_TEST_SUITE_P(Organisations, ObtainAttributes, testing::ValuesIn(kAttributes),
                         [](const auto& info) { return std::string(info.param.name); });

// Names and serials that are not on the volume, valid or not, write only the
// LRECL halfword (0); no allocation text is built from an invalid one.
struct Missing {
    const char* name;
    const char* dsname;
    const char* volser;
};

const Missing kMissing[] = {
    {"NotCataloged", "PAY.OTHER", kVolume},
    {"OtherVolume", "PAY.MASTER", "VOL002"},
    {"InvalidName", "1PAY.MASTER", kVolume},
    {"NameWithComma", "PAY.MASTER,VOL=SER=X", kVolume},
    {"MemberName", "PAY.MASTER(M1)", kVolume},
    {"InvalidSerial", "PAY.MASTER", "TAV,X1"},
    {"SerialWithParenthesis", "PAY.MASTER", "TAV(1"},
    {"EmptySerial", "PAY.MASTER", ""},
};

class ObtainMissing : public CatalogStep, public testing::WithParamInterface<Missing> {};

TEST_P(ObtainMissing, WritesLreclZeroOnly) {
    define({"define", "PAY.MASTER", "--ps", "--recfm", "FB", "--lrecl", "80"});
    const RunResult run = request('O', GetParam().dsname, {}, GetParam().volser);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find(rc(0)), std::string::npos) << run.out << run.err;
    EXPECT_EQ(area(), areaWith(44, bytes({0, 0})));
}

INSTANTIATE_TEST_SUITE_P(Inputs, ObtainMissing, testing::ValuesIn(kMissing),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CatalogStep, ObtainWithOtherListByteTouchesNothing) {
    define({"define", "PAY.MASTER", "--ps", "--recfm", "FB", "--lrecl", "80"});
    const RunResult run = request('N', "PAY.MASTER");
    ASSERT_EQ(run.status, 77) << run.out << run.err;
    EXPECT_NE(run.out.find(rc(77)), std::string::npos) << run.out << run.err;
    EXPECT_EQ(area(), kUntouched);
}

// LOCATE under STEPCAT or JOBCAT: the count and the serial, RC 0; a name not
// cataloged: count 0, RC 4.
TEST_F(CatalogStep, LocateFindsTheVolumeUnderEitherCatalog) {
    define({"define", "PAY.MASTER", "--ps", "--recfm", "FB", "--lrecl", "80"});
    for (const char* catalog : {"STEPCAT", "JOBCAT"}) {
        RunResult run = request('L', "PAY.MASTER", {{catalog, "USER.CATALOG"}});
        ASSERT_EQ(run.status, 0) << catalog << run.out << run.err;
        EXPECT_NE(run.out.find(rc(0)), std::string::npos) << catalog << run.out << run.err;
        EXPECT_EQ(area(), areaWith(0, bytes({0, 1}) + kUntouched.substr(0, 4) + kVolume)) << catalog;

        run = request('L', "PAY.OTHER", {{catalog, "USER.CATALOG"}});
        ASSERT_EQ(run.status, 4) << catalog << run.out << run.err;
        EXPECT_NE(run.out.find(rc(4)), std::string::npos) << catalog << run.out << run.err;
        EXPECT_EQ(area(), areaWith(0, bytes({0, 0}))) << catalog;
    }
}

// CATALOG removes the name; the data set is then neither listed nor located,
// and a second CATALOG fails with 4.
TEST_F(CatalogStep, CatalogUncatalogsTheName) {
    define({"define", "PAY.MASTER", "--ps", "--recfm", "FB", "--lrecl", "80"});
    const std::map<std::string, std::string> env = {{"STEPCAT", "USER.CATALOG"}};
    RunResult run = request('U', "PAY.MASTER", env);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find(rc(0)), std::string::npos) << run.out << run.err;
    EXPECT_FALSE(cataloged("PAY.MASTER"));
    run = request('L', "PAY.MASTER", env);
    EXPECT_NE(run.out.find(rc(4)), std::string::npos) << run.out << run.err;
    run = request('U', "PAY.MASTER", env);
    EXPECT_NE(run.out.find(rc(4)), std::string::npos) << run.out << run.err;
    EXPECT_NE(run.err.find("SVC26: ERROR CODE = -"), std::string::npos) << run.out << run.err;
}

// An invalid name answers 20 before the catalog variables are looked at.
TEST_F(CatalogStep, InvalidNameAnswers20WithoutCatalog) {
    for (const char letter : {'U', 'L'}) {
        const RunResult run = request(letter, "PAY..MASTER");
        ASSERT_EQ(run.status, 20) << letter << run.out << run.err;
        EXPECT_NE(run.out.find(rc(20)), std::string::npos) << letter << run.out << run.err;
        EXPECT_NE(run.err.find("SVC26: *** invalid dataset name specified - dsname=PAY..MASTER"), std::string::npos)
            << letter << run.err;
    }
}

TEST_F(CatalogStep, WithoutStepcatOrJobcatTheStepEnds) {
    define({"define", "PAY.MASTER", "--ps", "--recfm", "FB", "--lrecl", "80"});
    for (const char letter : {'U', 'L'}) {
        const RunResult run = request(letter, "PAY.MASTER");
        EXPECT_EQ(run.status, 255) << letter << run.out << run.err;
        EXPECT_NE(run.out.find("SVC26: JOBCAT OR STEPCAT IS NOT SPECIFIED"), std::string::npos) << letter << run.out;
    }
    EXPECT_TRUE(cataloged("PAY.MASTER"));
}

// SCRATCH removes the data set; a missing one answers 4; an invalid name is
// reported and, the removal failing too, answers 4.
TEST_F(CatalogStep, ScratchRemovesTheDataSet) {
    define({"define", "PAY.MASTER", "--ps", "--recfm", "FB", "--lrecl", "80"});
    RunResult run = request('S', "PAY.MASTER");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find(rc(0)), std::string::npos) << run.out << run.err;
    EXPECT_FALSE(cataloged("PAY.MASTER"));
    EXPECT_EQ(request('O', "PAY.MASTER").status, 0);
    EXPECT_EQ(area(), areaWith(44, bytes({0, 0})));

    run = request('S', "PAY.MASTER");
    EXPECT_NE(run.out.find(rc(4)), std::string::npos) << run.out << run.err;
    EXPECT_NE(run.err.find("SVC29: ERROR CODE = -"), std::string::npos) << run.err;

    run = request('S', "PAY..MASTER");
    EXPECT_NE(run.out.find(rc(4)), std::string::npos) << run.out << run.err;
    EXPECT_NE(run.err.find("SVC29: *** invalid dataset name specified - dsname=PAY..MASTER"), std::string::npos)
        << run.err;
}

TEST_F(CatalogStep, ScratchOfTwoVolumesEndsTheStep) {
    define({"define", "PAY.MASTER", "--ps", "--recfm", "FB", "--lrecl", "80"});
    const RunResult run = request('W', "PAY.MASTER");
    EXPECT_EQ(run.status, 255) << run.out << run.err;
    EXPECT_NE(run.out.find("SVC29: volno is not 1"), std::string::npos) << run.out;
    EXPECT_TRUE(cataloged("PAY.MASTER"));
}

} // namespace
