// Library search: TAVIX_MACLIB entries in order, suffixes within each entry,
// member names as given, only readable regular files, refused names, and the
// path printing of -macro-path.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "LibraryFixture.h"
#include "preprocessor/Interpreter/IPLoadMacro.h"

using namespace tavix::preprocessor;

// Instructions and syntax trees live until the process ends and are never
// freed; leak checking of sanitizer builds would only list them.
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

namespace tavix::test {
namespace {

using LibrarySearch = LibraryTest;

TEST_F(LibrarySearch, NothingIsFoundWithoutTheVariable)
{
    write("a/NAME");
    write("a/NAME.cpy");
    IPLoadMacro loader;
    EXPECT_EQ(loader.lookupMacro("NAME"), "");
    EXPECT_EQ(loader.lookupCopybook("NAME"), "");
    setLibrary("");
    EXPECT_EQ(loader.lookupMacro("NAME"), "");
    setLibrary(dir("a"));
    EXPECT_EQ(loader.lookupMacro(""), "");
}

// Every entry is tried with all suffixes before the next entry.
TEST_F(LibrarySearch, DirectoriesComeBeforeSuffixes)
{
    const struct {
        std::vector<std::string> files;
        const char* expected;
    } cases[] = {
        {{"a/NAME.mac", "b/NAME.mac"}, "a/NAME.mac"},
        {{"a/NAME.MAC", "b/NAME"}, "a/NAME.MAC"},
        {{"b/NAME", "c/NAME"}, "b/NAME"},
        {{"a/NAME", "a/NAME.mac", "a/NAME.MAC"}, "a/NAME"},
        {{"a/NAME.mac", "a/NAME.MAC"}, "a/NAME.mac"},
        {{"c/NAME.MAC"}, "c/NAME.MAC"},
    };
    IPLoadMacro loader;
    for (const auto& c : cases) {
        TempDir lib;
        for (const std::string& file : c.files) {
            lib.write(file, " LR 1,2\n");
        }
        const std::string root = lib.path().string();
        setLibrary(root + "/a:" + root + "/b:" + root + "/c");
        EXPECT_EQ(loader.lookupMacro("NAME"), root + "/" + c.expected) << c.expected;
    }
}

TEST_F(LibrarySearch, MacrosAndCopybooksHaveTheirOwnSuffixes)
{
    write("a/M.cpy");
    write("a/C.mac");
    write("a/B.CPY");
    write("a/B.cpy");
    setLibrary(dir("a"));
    IPLoadMacro loader;
    EXPECT_EQ(loader.lookupMacro("M"), "");
    EXPECT_EQ(loader.lookupCopybook("M"), dir("a") + "/M.cpy");
    EXPECT_EQ(loader.lookupCopybook("C"), "");
    EXPECT_EQ(loader.lookupMacro("C"), dir("a") + "/C.mac");
    EXPECT_EQ(loader.lookupCopybook("B"), dir("a") + "/B.cpy");
}

TEST_F(LibrarySearch, TheNameKeepsItsCase)
{
    write("a/name.mac");
    write("a/Mixed.cpy");
    setLibrary(dir("a"));
    IPLoadMacro loader;
    EXPECT_EQ(loader.lookupMacro("NAME"), "");
    EXPECT_EQ(loader.lookupMacro("name"), dir("a") + "/name.mac");
    EXPECT_EQ(loader.lookupCopybook("MIXED"), "");
    EXPECT_EQ(loader.lookupCopybook("Mixed"), dir("a") + "/Mixed.cpy");
}

// Missing directories and empty entries are passed over silently; an empty
// entry never makes the root directory a library.
TEST_F(LibrarySearch, MissingDirectoriesAndEmptyEntriesArePassedOver)
{
    write("b/NAME.mac");
    IPLoadMacro loader;
    const std::string found = dir("b") + "/NAME.mac";
    for (const std::string& list : {dir("missing") + ":" + dir("b"), ":" + dir("b"), dir("b") + ":",
                                     "::" + dir("missing") + "::" + dir("b") + "::", dir("a") + ":" + dir("b")}) {
        setLibrary(list);
        const size_t before = errorCount();
        EXPECT_EQ(loader.lookupMacro("NAME"), found) << list;
        EXPECT_EQ(errorCount(), before) << list;
    }
    for (const std::string& list : {std::string(":"), std::string("::"), ":" + dir("missing")}) {
        setLibrary(list);
        EXPECT_EQ(loader.lookupMacro("NAME"), "") << list;
    }
}

// An empty entry would give the candidate "/NAME": a regular file in the
// root directory must not be taken for a member.
TEST_F(LibrarySearch, EmptyEntryDoesNotSearchTheRootDirectory)
{
    std::string rootFile;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/", ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file(ec) && IPLoadMacro::isMemberName(name) && ::access(entry.path().c_str(), R_OK) == 0) {
            rootFile = name;
            break;
        }
    }
    if (rootFile.empty()) {
        GTEST_SKIP() << "no readable regular file in the root directory";
    }
    IPLoadMacro loader;
    for (const std::string& list : {std::string(":"), dir("a") + ":", "::" + dir("a")}) {
        setLibrary(list);
        EXPECT_EQ(loader.lookupMacro(rootFile), "") << list;
        EXPECT_EQ(loader.lookupCopybook(rootFile), "") << list;
    }
    setLibrary("/");
    EXPECT_EQ(loader.lookupMacro(rootFile), "//" + rootFile);
}

// A directory named like a member is no member: the search goes on.
TEST_F(LibrarySearch, OnlyRegularFilesAreMembers)
{
    std::filesystem::create_directories(dir("a/NAME"));
    std::filesystem::create_directories(dir("a/ONLY.cpy"));
    write("a/NAME.mac");
    write("b/ONLY.cpy");
    setLibrary(dir("a") + ":" + dir("b"));
    IPLoadMacro loader;
    EXPECT_EQ(loader.lookupMacro("NAME"), dir("a") + "/NAME.mac");
    EXPECT_EQ(loader.lookupCopybook("ONLY"), dir("b") + "/ONLY.cpy");
    EXPECT_EQ(loader.lookupMacro("ONLY"), "");

    // A named pipe without a writer would block a plain open.
    ASSERT_EQ(::mkfifo((dir("a") + "/PIPE").c_str(), 0644), 0);
    write("b/PIPE.mac");
    EXPECT_EQ(loader.lookupMacro("PIPE"), dir("b") + "/PIPE.mac");
}

TEST_F(LibrarySearch, UnreadableMembersArePassedOver)
{
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not apply to root";
    }
    const std::string locked = write("a/NAME");
    write("a/NAME.MAC");
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    setLibrary(dir("a"));
    IPLoadMacro loader;
    EXPECT_EQ(loader.lookupMacro("NAME"), dir("a") + "/NAME.MAC");
}

TEST(MemberName, AssemblerSymbolsOnly)
{
    const struct {
        std::string name;
        bool accepted;
    } cases[] = {
        {"NAME", true},         {"A1", true},          {"@X", true},           {"#X", true},
        {"$X", true},           {"_X", true},          {"A@#$_9", true},       {"lower", true},
        {std::string(63, 'M'), true},                  {std::string(64, 'M'), false},
        {"", false},            {".", false},          {"..", false},          {"../X", false},
        {"A/B", false},         {"/etc/passwd", false}, {"1ABC", false},       {"A-B", false},
        {"A.B", false},         {"A B", false},        {"&X", false},          {"A'B", false},
        {"~X", false},          {std::string("A\0B", 3), false},              {"\xC1\xC2", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IPLoadMacro::isMemberName(c.name), c.accepted) << c.name;
    }
}

// A refused name is reported and counts as missing, even when a file of
// that name exists below a library directory.
TEST_F(LibrarySearch, BadMemberNamesAreRefusedWithAnError)
{
    write("a/sub/X.mac");
    write("a/A-B");
    write("a/A.B.cpy");
    write("X.mac");
    setLibrary(dir("a"));
    IPLoadMacro loader;
    for (const std::string name : {"../X", "sub/X", "A-B", ".", "..", "A.B"}) {
        const size_t before = errorCount();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(loader.lookupMacro(name), "") << name;
        EXPECT_EQ(loader.lookupCopybook(name), "") << name;
        const std::string err = ::testing::internal::GetCapturedStderr();
        ASSERT_EQ(errorCount(), before + 2) << name;
        EXPECT_EQ(lastError().GetErrorCode(), -1);
        EXPECT_EQ(lastError().GetKeyword(), name);
        EXPECT_NE(lastError().GetErrorString().find("[" + name + "]"), std::string::npos);
        EXPECT_NE(err.find("[" + name + "]"), std::string::npos) << err;
    }
    // The silent check reports nothing; an empty name is no search at all.
    const size_t before = errorCount();
    EXPECT_FALSE(IPLoadMacro::isMemberName("../X"));
    EXPECT_EQ(loader.lookupMacro(""), "");
    EXPECT_EQ(errorCount(), before);
    EXPECT_FALSE(IPLoadMacro::checkMemberName("A/B"));
    EXPECT_EQ(errorCount(), before + 1);
    EXPECT_TRUE(IPLoadMacro::checkMemberName("AB"));
    EXPECT_EQ(errorCount(), before + 1);
}

TEST_F(LibrarySearch, MacroPathPrintingShowsEveryFoundPath)
{
    write("a/M.mac");
    write("a/C.CPY");
    setLibrary(dir("a"));
    IPLoadMacro loader;

    ::testing::internal::CaptureStdout();
    loader.lookupMacro("M");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

    IPPCB::getPCB()->setPrintMacroPath(1);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(loader.lookupMacro("M"), dir("a") + "/M.mac");
    EXPECT_EQ(loader.lookupCopybook("C"), dir("a") + "/C.CPY");
    EXPECT_EQ(loader.lookupMacro("MISSING"), "");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), dir("a") + "/M.mac\n" + dir("a") + "/C.CPY\n");
}

// The variable is read at every search, never cached.
TEST_F(LibrarySearch, TheVariableIsReadAtEverySearch)
{
    write("a/NAME.mac");
    write("b/NAME.mac");
    IPLoadMacro loader;
    setLibrary(dir("a"));
    EXPECT_EQ(loader.lookupMacro("NAME"), dir("a") + "/NAME.mac");
    setLibrary(dir("b"));
    EXPECT_EQ(loader.lookupMacro("NAME"), dir("b") + "/NAME.mac");
    std::filesystem::remove(dir("b") + "/NAME.mac");
    EXPECT_EQ(loader.lookupMacro("NAME"), "");
}

} // namespace
} // namespace tavix::test
