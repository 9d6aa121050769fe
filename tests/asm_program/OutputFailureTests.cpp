// Files that cannot be written end the run with 255 and a message naming the file; no
// object file is left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "AssemblerRun.h"

namespace tavix::test {
namespace {

namespace fs = std::filesystem;

std::string smallProgram() {
    return line("P", "CSECT") + line("", "BR", "14") + line("", "END");
}

std::string punchingProgram() {
    return line("P", "CSECT") + line("", "BR", "14") + line("", "PUNCH", "'X'") + line("", "END");
}

TEST(TavixaOutputFailure, ObjectFileInAMissingDirectory) {
    TempDir dir;
    dir.write("OBJ.asmi", smallProgram());
    const RunResult run = runTavixa({"-i", "OBJ.asmi", "-o", "missing/OBJ.asmo"}, dir.path());
    EXPECT_EQ(run.status, 255);
    EXPECT_NE(run.err.find("missing/OBJ.asmo"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("assembly success"), std::string::npos);
    EXPECT_FALSE(dir.exists("missing"));
}

TEST(TavixaOutputFailure, ObjectPathIsADirectory) {
    TempDir dir;
    dir.write("OBJ.asmi", smallProgram());
    fs::create_directories(dir.path() / "OBJ.asmo");
    const RunResult run = runTavixa({"-i", "OBJ.asmi", "-o", "OBJ.asmo"}, dir.path());
    EXPECT_EQ(run.status, 255);
    EXPECT_NE(run.err.find("OBJ.asmo"), std::string::npos) << run.err;
    EXPECT_TRUE(fs::is_directory(dir.path() / "OBJ.asmo"));
}

TEST(TavixaOutputFailure, InventoryThatCannotBeCreated) {
    TempDir dir;
    fs::create_directories(dir.path() / "INV_all_inst.txt");
    const Assembly a = assemble(dir, "INV", smallProgram(), {"-inst-info"});
    EXPECT_EQ(a.run.status, 255);
    EXPECT_NE(a.run.err.find("tavixa: cannot write instruction inventory INV_all_inst.txt\n"), std::string::npos)
        << a.run.err;
    EXPECT_EQ(a.run.err.find("assembly success"), std::string::npos);
    EXPECT_FALSE(a.objectWritten);
    // The other inventory is still written; the directory is left alone.
    EXPECT_TRUE(fs::is_directory(dir.path() / "INV_all_inst.txt"));
    EXPECT_TRUE(dir.exists("INV_not_supported_inst.txt"));
}

TEST(TavixaOutputFailure, PunchFileThatCannotBeCreated) {
    TempDir dir;
    fs::create_directories(dir.path() / "PUN.punch");
    const Assembly a = assemble(dir, "PUN", punchingProgram());
    EXPECT_EQ(a.run.status, 255);
    EXPECT_NE(a.run.err.find("PUN.punch"), std::string::npos) << a.run.err;
    EXPECT_EQ(a.run.err.find("assembly success"), std::string::npos);
    EXPECT_FALSE(a.objectWritten);
}

// A full disk while the punch file is written: one message for the file, not one per PUNCH.
TEST(TavixaOutputFailure, PunchFileOnAFullDeviceIsReportedOnce) {
    TempDir dir;
    std::string source = line("P", "CSECT");
    for (int i = 0; i < 645; ++i) {
        source += line("", "PUNCH", "'" + std::string(60, 'X') + "'");
    }
    source += line("", "BR", "14") + line("", "END");
    fs::create_symlink("/dev/full", dir.path() / "FULL.punch");
    const Assembly a = assemble(dir, "FULL", source);
    EXPECT_EQ(a.run.status, 255);
    EXPECT_EQ(occurrences(a.run.err, "FULL.punch"), 1u) << a.run.err;
    EXPECT_NE(a.run.err.find("tavixa: cannot write punch file FULL.punch: No space left on device\n"),
              std::string::npos)
        << a.run.err;
    EXPECT_FALSE(a.objectWritten);
    EXPECT_TRUE(fs::is_symlink(dir.path() / "FULL.punch"));
}

TEST(TavixaOutputFailure, ProgramAboveTheSizeLimitLeavesNoFile) {
    TempDir dir;
    const std::string source = line("P", "CSECT") + line("", "DS", "70000000C") + line("", "DS", "70000000C") +
                               line("", "END");
    const Assembly a = assemble(dir, "BIG", source);
    EXPECT_EQ(a.run.status, 255);
    EXPECT_EQ(a.run.err.find("assembly success"), std::string::npos);
    EXPECT_FALSE(a.objectWritten);
}

} // namespace
} // namespace tavix::test
