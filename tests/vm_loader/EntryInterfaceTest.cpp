// The loader behind the exported functions: TAVIX_VM_LOAD, TAVIX_GET_PROGRAM_INFO,
// TAVIX_VM_DLSYM, and object programs run through TAVIX_VM_ENTRY across a clear.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "LoaderHarness.h"
#include "ObjectBytes.h"
#include "support/ProgramRunner.h"
#include "vm/TavixVM.h"

namespace tavix::test {
namespace {

namespace fs = std::filesystem;

// Drives the loader through the exported TAVIX_ functions instead of a Machine of the test's own.
// These functions share state across the process, so the fixture clears it before and after each
// test, and points STEPLIB at a temporary directory into which each test copies the objects it
// needs. The tests go from loading and looking up programs and symbols to running programs that
// call one another. Runs that must end the process are started as the separate program vm_runner,
// and its output and status are checked.
class EntryInterface : public ::testing::Test {
protected:
    void SetUp() override { TAVIX_VM_CLEAR(); }
    void TearDown() override { TAVIX_VM_CLEAR(); }
    TempDir dir;
    // Must stay declared after dir: members are initialised in declaration order, and this one
    // reads the directory's path.
    ScopedEnv steplib{"STEPLIB", dir.path().string()};
    // No value means the variable is unset for the test, so a setting of the surrounding shell
    // cannot add places to search.
    ScopedEnv ldPath{"LD_LIBRARY_PATH", std::nullopt};
};

TEST_F(EntryInterface, LoadAndProgramInfo) {
    installObject(dir.path(), "PROGY");
    // The leading colon makes the first element of the path list empty; the search has to go on to
    // the directory behind it.
    const int addr = TAVIX_VM_LOAD("PROGY", (":" + dir.path().string()).c_str());
    ASSERT_GT(addr, 0);
    EXPECT_EQ(TAVIX_VM_LOAD("PROGY", "/nonexistent"), addr); // already loaded

    void* ptr = nullptr;
    // Starts at -1, a value no lookup here returns, so the checks show that the call really wrote
    // the size.
    int size = -1;
    EXPECT_EQ(TAVIX_GET_PROGRAM_INFO("PROGY", ptr, size), 0);
    EXPECT_EQ(ptr, TAVIX_GET_VIRTUAL_ADDR(static_cast<unsigned>(addr)));
    EXPECT_EQ(size, 6);
    EXPECT_EQ(static_cast<unsigned char*>(ptr)[0], 0x41); // LA 15,5

    EXPECT_EQ(TAVIX_GET_PROGRAM_INFO("DFHEAI0", ptr, size), 0); // an entry, not a program
    EXPECT_EQ(ptr, TAVIX_GET_VIRTUAL_ADDR(8350));
    EXPECT_EQ(size, 0);
    // An unknown name also returns 0. Callers have to test the pointer, which is reset to null
    // here although it held an address from the call before.
    EXPECT_EQ(TAVIX_GET_PROGRAM_INFO("UNKNOWN", ptr, size), 0);
    EXPECT_EQ(ptr, nullptr);
    EXPECT_EQ(size, 0);

    EXPECT_EQ(TAVIX_VM_LOAD("NOTHERE", dir.path().string().c_str()), -1);
    // Going by its text, this path leads back to the directory that holds PROGY.asmo, yet a name
    // with a path in it must not load.
    EXPECT_EQ(TAVIX_VM_LOAD("../PROGY", (dir.path() / "sub").string().c_str()), -1);
    EXPECT_EQ(TAVIX_VM_LOAD("PROGX", ""), -1);
}

TEST_F(EntryInterface, DlsymFromTheProcessThenFromTheLibrary) {
    // A symbol of the process is found without opening the library named.
    EXPECT_EQ(TAVIX_VM_DLSYM("/nonexistent/lib.so", "TAVIX_VM_LOAD"), reinterpret_cast<void*>(&TAVIX_VM_LOAD));
    const fs::path lib = dir.path() / "libexit.so";
    fs::copy_file(nativeLibrary(), lib);
    void* symbol = TAVIX_VM_DLSYM(lib.c_str(), "NATIVEP_TAVIX_VM_EXIT");
    ASSERT_NE(symbol, nullptr);
    // A symbol the library lacks and a library that cannot be opened both give null, so the result
    // does not tell the two apart.
    EXPECT_EQ(TAVIX_VM_DLSYM(lib.c_str(), "NO_SUCH_SYMBOL_HERE"), nullptr);
    EXPECT_EQ(TAVIX_VM_DLSYM("/nonexistent/lib.so", "NO_SUCH_SYMBOL_HERE"), nullptr);
}

// PROGA calls PROGB, which calls back PROGA's entry AHELP: 7 + 1 + 100.
TEST_F(EntryInterface, ObjectProgramsCallEachOtherAndRunAgainAfterClear) {
    installObject(dir.path(), "PROGA");
    installObject(dir.path(), "PROGB");
    EXPECT_EQ(TAVIX_VM_ENTRY("PROGA", nullptr, 0), 108);
    // The second run meets the machine as the first left it and the third starts from a cleared
    // one. The same 108 each time shows that no run depends on leftovers.
    EXPECT_EQ(TAVIX_VM_ENTRY("PROGA", nullptr, 0), 108);
    TAVIX_VM_CLEAR();
    EXPECT_EQ(TAVIX_VM_ENTRY("PROGA", nullptr, 0), 108);
    EXPECT_EQ(TAVIX_VM_ENTRY("PROGB", "PROGB", nullptr, 0), 8);
}

TEST_F(EntryInterface, ExtrnProgramIsLoadedWithoutStoring) {
    installObject(dir.path(), "PROGX");
    installObject(dir.path(), "PROGY");
    EXPECT_EQ(TAVIX_VM_ENTRY("PROGX", nullptr, 0), 3);
    void* ptr = nullptr;
    int size = 0;
    // Only PROGX was started, so a pointer for PROGY shows that the EXTRN reference alone brought
    // it in.
    TAVIX_GET_PROGRAM_INFO("PROGY", ptr, size);
    EXPECT_NE(ptr, nullptr);
    EXPECT_EQ(size, 6);
    TAVIX_GET_PROGRAM_INFO("PROGX", ptr, size);
    ASSERT_NE(ptr, nullptr);
    // The four bytes at offset 6 still hold the marker assembled into PROGX: resolving the EXTRN
    // stored no address over them.
    EXPECT_EQ(std::string(static_cast<char*>(ptr) + 6, 4), "\xDE\xAD\xBE\xEF");
}

} // namespace
} // namespace tavix::test

namespace tavix::test {
namespace {

// Through the entry function in a process of its own (vm_runner): a broken object ends
// the run with its message and status 255; a program found nowhere with 3001.
TEST(EntryRunner, BrokenObjectAndMissingProgramEndTheRun) {
    TempDir dir;
    std::string bytes = objectBytes("PROGY");
    // Cutting off the last record removes the end record while the file still ends on a record
    // boundary.
    bytes.resize(bytes.size() - kRecord);
    const std::filesystem::path file = dir.write("PROGY.asmo", bytes);
    installObject(dir.path(), "PROGX");
    RunOptions options;
    options.env = {{"STEPLIB", dir.path().string()}, {"LD_LIBRARY_PATH", std::nullopt}, {"TAVIX_LOG", std::nullopt}};

    // The program started is the sound PROGX; the broken file is PROGY, which PROGX refers to. The
    // message must name the file at fault and not the program asked for.
    const RunResult broken = runProgram(builtProgram("vm_runner"), {"PROGX"}, options);
    EXPECT_EQ(broken.status, 255) << broken.out << broken.err;
    EXPECT_NE(broken.out.find("[ASSERT] TAVIXE3000: CANNOT FIND LOADABLE PROGRAM. INVALID OBJECT FILE [" +
                              file.string() + "]: END RECORD MISSING (TRUNCATED FILE)"),
              std::string::npos)
        << broken.out;

    // The expected text includes where the search went, so it depends on STEPLIB being set and
    // LD_LIBRARY_PATH unset in the options above.
    const RunResult missing = runProgram(builtProgram("vm_runner"), {"NOWHERE"}, options);
    EXPECT_EQ(missing.status, 255);
    EXPECT_NE(missing.out.find("[WARNING] TAVIXE: CANNOT FIND LOADABLE PROGRAM. [NOWHERE.asmo] OR "
                               "[NOWHERE_TAVIX_VM_EXIT.so]\nTAVIX: SEARCHED STEPLIB [" +
                               dir.path().string() +
                               "], LD_LIBRARY_PATH NOT SET\n[ASSERT] TAVIXE3001: EXTERNAL SYMBOL NOT FOUND. "
                               "SYMBOL = NOWHERE"),
              std::string::npos)
        << missing.out;

    // PROGX.asmo is in the directory, but the name with a path is turned down before any search,
    // so the output says that nothing was searched.
    const RunResult refused = runProgram(builtProgram("vm_runner"), {"../PROGX"}, options);
    EXPECT_EQ(refused.status, 255);
    EXPECT_NE(refused.out.find("TAVIX: NOTHING SEARCHED: [../PROGX] AND [../PROGX] MUST BE PROGRAM NAMES\n"
                               "[ASSERT] TAVIXE3001: EXTERNAL SYMBOL NOT FOUND. SYMBOL = ../PROGX"),
              std::string::npos)
        << refused.out;
}

} // namespace
} // namespace tavix::test
