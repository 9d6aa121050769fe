// tavixpp with macro and copybook libraries, run as a child process on real
// files: path printing with -macro-path, members defining several macros,
// refused member names, directories named like members, library members
// read again at later calls, and library folders that do not exist.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/Occurrences.h"
#include "support/ProgramRunner.h"
#include "support/TempDir.h"

namespace tavix::test {
namespace {

struct Preprocessed {
    RunResult result;
    std::string asmi;
};

Preprocessed preprocess(const TempDir& dir, const std::string& source, const std::string& library,
               const std::vector<std::string>& extra = {})
{
    dir.write("PROG.asm", source);
    RunOptions options;
    options.workDir = dir.path();
    options.env["TAVIX_MACLIB"] = library;
    options.timeoutSeconds = 30;
    std::vector<std::string> args = {"-i", "PROG.asm", "-o", "PROG.asmi"};
    args.insert(args.end(), extra.begin(), extra.end());
    Preprocessed run;
    run.result = runProgram(builtProgram("tavixpp"), args, options);
    run.asmi = dir.read("PROG.asmi");
    return run;
}

// Each call of a library macro searches the library; the first call also
// loads the member (a second search). A COPY searches once.
TEST(LibraryProgram, MacroPathPrintsEverySearch)
{
    TempDir dir;
    dir.write("lib/LIBMAC.mac", " MACRO\n LIBMAC &R\n LR &R,&R\n MEND\n");
    dir.write("cpy/DEFS.cpy", "R3 EQU 3\n");
    const std::string lib = (dir.path() / "lib").string();
    const std::string cpy = (dir.path() / "cpy").string();
    const Preprocessed run = preprocess(dir,
                               "PROG     CSECT\n"
                               "         LIBMAC 1\n"
                               "         LIBMAC 2\n"
                               "         COPY  DEFS\n"
                               "         LIBMAC 3\n"
                               "         END\n",
                               lib + ":" + cpy, {"-macro-path"});
    ASSERT_EQ(run.result.status, 0) << run.result.out << run.result.err;
    const std::string macPath = lib + "/LIBMAC.mac\n";
    EXPECT_EQ(run.result.out, macPath + macPath + macPath + cpy + "/DEFS.cpy\n" + macPath);
    for (const char* line : {"LR        1,1", "LR        2,2", "LR        3,3", "R3          EQU       3"}) {
        EXPECT_NE(run.asmi.find(line), std::string::npos) << line << "\n" << run.asmi;
    }
}

// A member may define several macros: after a call of the first, the
// other is expanded although no member of its name exists.
TEST(LibraryProgram, EveryMacroOfAMemberBecomesCallable)
{
    TempDir dir;
    dir.write("lib/PAIR.MAC", " MACRO\n PAIR\n DC C'P'\n MEND\n"
                              " MACRO\n&L PARTNER &V=Q\n&L DC C'&V'\n MEND\n");
    const Preprocessed run = preprocess(dir,
                               "PROG     CSECT\n"
                               "         PAIR\n"
                               "X        PARTNER V=Z\n"
                               "         END\n",
                               (dir.path() / "lib").string());
    ASSERT_EQ(run.result.status, 0) << run.result.out << run.result.err;
    EXPECT_NE(run.asmi.find("DC        C'P'"), std::string::npos) << run.asmi;
    EXPECT_NE(run.asmi.find("X           DC        C'Z'"), std::string::npos) << run.asmi;
}

// Two members share a helper macro. The second member is read after the
// helper's name is known to the scanner: its prototypes must still be
// prototypes, so its own macro is defined and expands.
TEST(LibraryProgram, MemberReadAfterItsNamesAreKnownKeepsThem)
{
    TempDir dir;
    const std::string helper = " MACRO\n&L SHARED &A\n&L DC C'&A'\n MEND\n";
    dir.write("lib/FIRST.mac", helper + " MACRO\n FIRST\n SHARED 1\n MEND\n");
    dir.write("lib/SECOND.mac", helper + " MACRO\n&N SECOND &K=7\n&N DC F'&K'\n SHARED 2\n MEND\n");
    const Preprocessed run = preprocess(dir,
                               "PROG     CSECT\n"
                               "         FIRST\n"
                               "LAB      SECOND K=9\n"
                               "         END\n",
                               (dir.path() / "lib").string());
    ASSERT_EQ(run.result.status, 0) << run.result.out << run.result.err;
    EXPECT_NE(run.asmi.find("DC        C'1'"), std::string::npos) << run.asmi;
    EXPECT_NE(run.asmi.find("LAB         DC        F'9'"), std::string::npos) << run.asmi;
    EXPECT_NE(run.asmi.find("DC        C'2'"), std::string::npos) << run.asmi;
}

// A COPY member with a macro definition, copied at every call of a macro:
// the second copy reads the prototype of a name already known.
TEST(LibraryProgram, CopyMemberReadAgainKeepsItsPrototypes)
{
    TempDir dir;
    dir.write("lib/DEFS.cpy", "         MACRO\n&L       DEFD  &V\n&L       DC    F'&V'\n         MEND\n");
    const Preprocessed run = preprocess(dir,
                                        "         MACRO\n"
                                        "         USEDEFS &N\n"
                                        "         COPY  DEFS\n"
                                        "F&N      DEFD  &N\n"
                                        "         MEND\n"
                                        "PROG     CSECT\n"
                                        "         USEDEFS 1\n"
                                        "         USEDEFS 2\n"
                                        "         END\n",
                                        (dir.path() / "lib").string());
    ASSERT_EQ(run.result.status, 0) << run.result.out << run.result.err;
    EXPECT_NE(run.asmi.find("F1          DC        F'1'"), std::string::npos) << run.asmi;
    EXPECT_NE(run.asmi.find("F2          DC        F'2'"), std::string::npos) << run.asmi;
}

// A directory named like the member is passed over; with no member found
// the call is reported missing and the run fails.
TEST(LibraryProgram, DirectoryNamedLikeAMemberIsNoMember)
{
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "lib" / "DIRMAC");
    std::filesystem::create_directories(dir.path() / "lib" / "DIRCPY.cpy");
    const Preprocessed macro = preprocess(dir, "PROG     CSECT\n         DIRMAC\n         END\n", (dir.path() / "lib").string());
    EXPECT_EQ(macro.result.status, 255);
    EXPECT_NE(macro.result.err.find("MACRO NOT FOUND - [DIRMAC]"), std::string::npos) << macro.result.err;
    const Preprocessed copy = preprocess(dir, "PROG     CSECT\n         COPY  DIRCPY\n         END\n", (dir.path() / "lib").string());
    EXPECT_EQ(copy.result.status, 255);
    EXPECT_NE(copy.result.err.find("COPYBOOK NOT FOUND - [DIRCPY]"), std::string::npos) << copy.result.err;
}

// A member name made by substitution must still be a name: a path is
// refused with a message naming it, even though the file exists.
TEST(LibraryProgram, SubstitutedMemberNamesMustBeNames)
{
    TempDir dir;
    dir.write("lib/SUB/INNER.cpy", "INNER    EQU   1\n");
    dir.write("OUT.cpy", "OUT      EQU   1\n");
    dir.write("lib/OK.cpy", "OK       EQU   1\n");
    const Preprocessed run = preprocess(dir,
                               "         MACRO\n"
                               "         GETCPY &M\n"
                               "         COPY  &M\n"
                               "         MEND\n"
                               "PROG     CSECT\n"
                               "         GETCPY OK\n"
                               "         GETCPY SUB/INNER\n"
                               "         GETCPY ../OUT\n"
                               "         END\n",
                               (dir.path() / "lib").string());
    EXPECT_EQ(run.result.status, 255) << run.result.err;
    for (const char* refused : {"INVALID MEMBER NAME - [SUB/INNER]", "INVALID MEMBER NAME - [../OUT]"}) {
        EXPECT_NE(run.result.err.find(refused), std::string::npos) << refused << "\n" << run.result.err;
    }
    EXPECT_EQ(run.asmi, "");
}

// A library folder (TAVIX_MACLIB, -c) or root (-copyroot, -macroroot) that does
// not exist or is no folder is told once, however often it is searched; the
// search goes on as before. "{dir}" stands for the work directory.
struct FolderCase {
    const char* name;
    std::string library;              // TAVIX_MACLIB
    std::vector<std::string> options; // of tavixpp
    int status;
    std::string warning;              // exactly once on standard error
    std::size_t notFound;             // MACRO NOT FOUND lines
};

void PrintTo(const FolderCase& c, std::ostream* os)
{
    *os << c.name;
}

const FolderCase kFolderCases[] = {
    {"MissingFolder", "{dir}/maclb", {}, 255, "[MACLIB]-W- : library folder {dir}/maclb does not exist\n", 2},
    {"MissingFolderBeforeTheLibrary", "{dir}/maclb:{dir}/lib", {}, 0,
     "[MACLIB]-W- : library folder {dir}/maclb does not exist\n", 0},
    {"FolderBelowAFile", "{dir}/file/lib", {}, 255, "[MACLIB]-W- : library folder {dir}/file/lib does not exist\n", 2},
    {"FileForAFolder", "{dir}/file", {}, 255, "[MACLIB]-W- : library folder {dir}/file is no folder: it is a file\n",
     2},
    {"MissingFolderOfTheOption", "", {"-c", "{dir}/maclb"}, 255,
     "[MACLIB]-W- : library folder {dir}/maclb does not exist\n", 2},
    {"MissingRoot", "{dir}/lib", {"-copyroot", "{dir}/roots"}, 0,
     "[MACLIB]-W- : library root {dir}/roots does not exist\n", 0},
    {"FileForARoot", "", {"-macroroot", "{dir}/file"}, 255,
     "[MACLIB]-W- : library root {dir}/file is no folder: it is a file\n", 2},
};

std::string inDirectory(std::string text, const TempDir& dir)
{
    for (std::size_t at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}", at)) {
        text.replace(at, 5, dir.path().string());
    }
    return text;
}

class LibraryFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(LibraryFolder, ThatIsMissingIsToldOnce)
{
    const FolderCase& c = GetParam();
    TempDir dir;
    dir.write("lib/MYMAC", " MACRO\n MYMAC\n DC C'M'\n MEND\n");
    dir.write("file", "");
    std::vector<std::string> options;
    for (const std::string& option : c.options) {
        options.push_back(inDirectory(option, dir));
    }
    const Preprocessed run = preprocess(dir, "PROG     CSECT\n         MYMAC\n         MYMAC\n         END\n",
                                        inDirectory(c.library, dir), options);
    const std::string& err = run.result.err;
    EXPECT_EQ(run.result.status, c.status) << err;
    EXPECT_EQ(occurrences(err, inDirectory(c.warning, dir)), 1u) << err;
    EXPECT_EQ(occurrences(err, "-W- :"), 1u) << err;
    EXPECT_EQ(occurrences(err, "MACRO NOT FOUND - [MYMAC]"), c.notFound) << err;
}

INSTANTIATE_TEST_SUITE_P(Cases, LibraryFolder, ::testing::ValuesIn(kFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tavix::test
