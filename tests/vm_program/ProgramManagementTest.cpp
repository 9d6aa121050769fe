// LINK, LOAD, DELETE, SPIE and the BLDL program search as a program uses them
// through the macros of samples/maclib: PROGMGT runs one request per parameter
// letter; CALLEE and the native PROGNAT are the programs it brings in.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "DataSetStep.h"

using namespace tavix::test;

namespace {

// The step's directory (PROGMGT), CALLEE's and the native program's, in that order.
class ProgramSteps {
public:
    ProgramSteps() : main_("PROGMGT"), callee_("CALLEE") {}
    std::string steplib() const {
        return main_.dir().path().string() + ":" + callee_.dir().path().string() + ":" + TAVIX_PROGRAM_NATIVE_DIR;
    }
    RunResult run(const std::string& param, const std::map<std::string, std::string>& env = {}) const {
        std::map<std::string, std::string> vars = {{"STEPLIB", steplib()}};
        for (const auto& [name, value] : env) vars[name] = value;
        return main_.run({}, {"--param-text", param}, vars);
    }
    const DataSetStep& main() const { return main_; }

private:
    DataSetStep main_;
    DataSetStep callee_;
};

std::string rcLine(int rc) { return "RC=" + std::to_string(rc) + "\n"; }

struct Request {
    const char* name;
    const char* param;
    int rc;
};

const Request kRequests[] = {
    {"LinkObjectProgram", "C", 5},
    {"LinkNativeProgram", "N", 9},
    {"LinkMissingTakesErret", "E", 3},
    {"LinkMissingWithoutErretSetsRegister1", "F", 4},
    {"LinkWithNoLoadBitTakesErret", "K", 3},
    {"LinkWithNoLoadBitWithoutErretSetsRegister1", "J", 4},
    {"LinkPassesItsParameterList", "V", 0},
    {"LoadCallDelete", "L", 0},
    {"LoadByNegatedAddress", "M", 0},
    {"LoadEachEntryOfOneEntryStatement", "A", 0},
    {"LoadNativeProgramHasSizeZero", "O", 0},
    {"LoadByName", "ICALLEE  ", 0},
    {"DeleteNotLoaded", "DCALLEE  ", 4},
    {"SpieExitTakesDataException", "S", 7},
};

class ProgramRequest : public testing::TestWithParam<Request> {};

TEST_P(ProgramRequest, GivesTheReturnCodeOfTheRequest) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "the tools are not built";
    const ProgramSteps steps;
    const RunResult run = steps.run(GetParam().param);
    EXPECT_EQ(run.status, GetParam().rc) << run.out << run.err;
    EXPECT_NE(run.out.find(rcLine(GetParam().rc)), std::string::npos) << run.out << run.err;
}

INSTANTIATE_TEST_SUITE_P(Requests, ProgramRequest, testing::ValuesIn(kRequests),
                         [](const auto& info) { return std::string(info.param.name); });

// SPIE for code 0 records nothing, for code 1 only that code: the data
// exception (code 7) ends the step as the program's ABEND S0C7.
TEST(ProgramRequest, SpieForOtherCodesLeavesDataExceptionsFatal) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "the tools are not built";
    const ProgramSteps steps;
    for (const char* param : {"Z", "P"}) {
        const RunResult run = steps.run(param);
        EXPECT_NE(run.status, 0) << param << run.out << run.err;
        EXPECT_NE(run.out.find("DATA EXCEPTION"), std::string::npos) << param << run.out << run.err;
        EXPECT_EQ(run.out.find(rcLine(7)), std::string::npos) << param << run.out << run.err;
    }
}

// Names that are not program names are never looked for, even when a file of
// that name (a path, a name with _ or -, a longer one) would be found.
struct InvalidName {
    const char* name;
    const char* text; // 8 bytes
};

const InvalidName kInvalidNames[] = {
    {"Path", "S/CALLEE"},
    {"Parent", "../CALLE"},
    {"Underscore", "CAL_LEE "},
    {"Hyphen", "CAL-LEE "},
    {"FirstDigit", "1CALLEE "},
    {"Dot", "CALLEE.a"},
    {"Blank", "        "},
};

class InvalidProgramName : public testing::TestWithParam<InvalidName> {};

TEST_P(InvalidProgramName, IsNotFoundByLoadDeleteAndSearch) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "the tools are not built";
    const ProgramSteps steps;
    const std::string name = GetParam().text;
    const std::string cut = name.substr(0, name.find(' '));
    const std::filesystem::path dir = steps.main().dir().path();
    if (!cut.empty() && cut.find("..") == std::string::npos)
        for (const std::string& file : {cut, cut + ".asmo", "lib" + cut + ".so"}) {
            std::filesystem::create_directories((dir / file).parent_path());
            steps.main().hostFile(file, "present");
        }
    for (const char letter : {'I', 'D', 'B'}) {
        const RunResult run = steps.run(std::string(1, letter) + name);
        EXPECT_EQ(run.status, 4) << letter << run.out << run.err;
        EXPECT_NE(run.out.find(rcLine(4)), std::string::npos) << letter << run.out << run.err;
        EXPECT_EQ(run.out.find("SEARCHED"), std::string::npos) << letter << run.out << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Names, InvalidProgramName, testing::ValuesIn(kInvalidNames),
                         [](const auto& info) { return std::string(info.param.name); });

// The program search of BLDL: the first entry's name along STEPLIB, then
// LD_LIBRARY_PATH, as <name>, lib<name>.so, <name>.so or <name>.asmo.
struct Search {
    const char* name;
    const char* file;      // created in the search directory; "" none
    bool inLibraryPath;    // the directory is on LD_LIBRARY_PATH instead of STEPLIB
    int rc;
};

const Search kSearches[] = {
    {"SharedLibrary", "libPROG.so", false, 0},
    {"PlainSharedObject", "PROG.so", false, 0},
    {"ObjectFile", "PROG.asmo", false, 0},
    {"BareName", "PROG", false, 0},
    {"OnLibraryPath", "libPROG.so", true, 0},
    {"OtherName", "libPROGX.so", false, 4},
    {"NoFile", "", false, 4},
};

class ProgramSearch : public testing::TestWithParam<Search> {};

TEST_P(ProgramSearch, FindsAReadableFileOfTheName) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "the tools are not built";
    const Search& search = GetParam();
    const ProgramSteps steps;
    const std::string dir = (steps.main().dir().path() / "lib").string();
    std::filesystem::create_directories(dir);
    if (*search.file != '\0') steps.main().hostFile(std::string("lib/") + search.file, "present");
    const RunResult run = search.inLibraryPath
                              ? steps.run("BPROG    ", {{"LD_LIBRARY_PATH", dir}})
                              : steps.run("BPROG    ", {{"STEPLIB", dir + ":" + steps.steplib()}});
    EXPECT_EQ(run.status, search.rc) << run.out << run.err;
    EXPECT_NE(run.out.find(rcLine(search.rc)), std::string::npos) << run.out << run.err;
}

INSTANTIATE_TEST_SUITE_P(Files, ProgramSearch, testing::ValuesIn(kSearches),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
