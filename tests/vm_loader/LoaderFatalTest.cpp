// Conditions of the loader that end the process: message and status 255.
#include <gtest/gtest.h>

#include <string>

#include "LoaderHarness.h"
#include "ObjectBytes.h"
#include "vm/Loader.h"

using namespace tavix::vm;

namespace tavix::test {
namespace {

struct FatalCase {
    const char* name;
    std::function<void(const TempDir&)> prepare;
    std::function<void(Machine&, const TempDir&)> act;
    const char* message;
};

class LoaderFatal : public ::testing::TestWithParam<FatalCase> {};

TEST_P(LoaderFatal, EndsWithItsMessage) {
    const FatalCase& c = GetParam();
    TempDir dir;
    c.prepare(dir);
    const ChildResult child = runInChild([&] {
        Machine machine;
        ScopedEnv steplib("STEPLIB", dir.path().string());
        c.act(machine, dir);
    });
    EXPECT_EQ(child.status, 255) << child.output;
    EXPECT_NE(child.output.find(c.message), std::string::npos) << child.output;
}

void none(const TempDir&) {}

const FatalCase kFatalCases[] = {
    {"DuplicatedEntryInOneFile",
     [](const TempDir& dir) {
         std::string bytes = objectBytes("PROGA");
         putName(bytes, recordOffset(bytes, 2, 1), 2, 4, 18, "PROGA");
         dir.write("PROGA.asmo", bytes);
     },
     [](Machine& m, const TempDir&) { m.loader().loadProgram("PROGA", "PROGA"); },
     "duplicated entry name found while loading\n"},
    {"EntryMissingFromALoadedProgram", [](const TempDir& dir) { installObject(dir.path(), "PROGY"); },
     [](Machine& m, const TempDir& dir) {
         ScopedEnv ldPath("LD_LIBRARY_PATH", dir.path().string());
         m.loader().loadProgram("PROGY", "NOPE");
     },
     "[ASSERT] TAVIXE3013: ENTRY NOT FOUND IN THE PROGRAM. PROGRAM=[PROGY],ENTRY=[NOPE]"},
    {"UnresolvedExternalReference", [](const TempDir& dir) { installObject(dir.path(), "PROGA"); },
     [](Machine& m, const TempDir&) { m.loader().loadProgram("PROGA", "PROGA"); },
     "], LD_LIBRARY_PATH NOT SET\n[ASSERT] TAVIXE3001: EXTERNAL SYMBOL NOT FOUND. SYMBOL = PROGB"},
    {"ObjectProgramRegisteredTwice", none,
     [](Machine& m, const TempDir&) { m.loader().addProgramTAVIX("TAVIX_CICS_RUNTIME", 0, 0, AMODE_24, false); },
     "[ASSERT] TAVIXE3012: TRYING TO LOAD SAME PROGRAM TWICE. TAVIX_CICS_RUNTIME"},
    {"NativeProgramUnderALoadedName", none,
     [](Machine& m, const TempDir&) { m.loader().addProgramELF("TAVIX_CICS_RUNTIME", 0, nullptr); },
     "[ASSERT] TAVIXE3011: TAVIX INTERFACE NOT FOUND. TARGET PROGRAM = TAVIX_CICS_RUNTIME"},
    {"StubAddressWithoutType", none, [](Machine& m, const TempDir&) { m.loader().findSystemProgramEnum(8304); },
     "system program not found in given location = [8304]: TARGET X'00002070' (IN NO PROGRAM)\n"
     "EXECUTED INSTRUCTION COUNT = [0]\n"},
    {"AddressBelowTheStubs", none, [](Machine& m, const TempDir&) { m.loader().findSystemProgramEnum(8193); },
     "system program not found in given location = [8193]: TARGET X'00002001' (IN NO PROGRAM)\n"},
    {"StubWithoutControlBlockField", none,
     [](Machine& m, const TempDir&) { m.loader().copySystemProgramAddress(20000, SYSTEM_RUNTIME_PUTX); },
     "EXECUTED INSTRUCTION COUNT = [0]\nnot defined system program = [3]\n"},
    {"CommonSectionNamedTwice", none,
     [](Machine& m, const TempDir&) {
         m.loader().allocateCommonSection("!C", 4096);
         m.loader().allocateCommonSection("!C", 4096);
     },
     "CSECT allocation error\n"},
};

INSTANTIATE_TEST_SUITE_P(Conditions, LoaderFatal, ::testing::ValuesIn(kFatalCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tavix::test
