// Program search along STEPLIB then LD_LIBRARY_PATH, names that are refused, and
// native programs found as <program>_TAVIX_VM_EXIT in a shared library.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "LoaderHarness.h"
#include "ObjectBytes.h"
#include "vm/DataArea.h"
#include "vm/Loader.h"

using namespace tavix::vm;

namespace tavix::test {
namespace {

namespace fs = std::filesystem;

// PROGY with its program size raised: a copy told apart by its size.
void installSizedProgy(const fs::path& dir, uint64_t size) {
    std::string bytes = objectBytes("PROGY");
    putLE64(bytes, 4, size);
    fs::create_directories(dir);
    std::FILE* out = std::fopen((dir / "PROGY.asmo").c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
}

struct SearchCase {
    const char* name;
    const char* steplib; // "$S" and "$L" stand for the two directories, "-" for unset
    const char* ldPath;
    uint64_t expectedSize; // 100: the copy in S, 200: the copy in L, 0: not found
};

class ProgramSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(ProgramSearch, FindsTheFirstCopyAlongTheLists) {
    const SearchCase& c = GetParam();
    TempDir top;
    const fs::path s = top.path() / "steplib";
    const fs::path l = top.path() / "ldpath";
    installSizedProgy(s, 100);
    installSizedProgy(l, 200);
    fs::create_directories(top.path() / "empty");
    const auto expand = [&](std::string text) -> std::optional<std::string> {
        if (text == "-")
            return std::nullopt;
        for (auto [mark, dir] : {std::pair{"$S", s}, std::pair{"$L", l}, std::pair{"$E", top.path() / "empty"}}) {
            for (size_t at; (at = text.find(mark)) != std::string::npos;)
                text.replace(at, 2, dir.string());
        }
        return text;
    };
    Machine machine;
    ScopedEnv steplib("STEPLIB", expand(c.steplib));
    ScopedEnv ldPath("LD_LIBRARY_PATH", expand(c.ldPath));
    const int64_t addr = machine.loader().loadProgram("PROGY", "PROGY");
    EXPECT_EQ(addr > 0, c.expectedSize != 0);
    EXPECT_EQ(machine.loader().getProgramSizeTAVIX("PROGY"), c.expectedSize);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ProgramSearch,
    ::testing::Values(SearchCase{"StepLibOnly", "$S", "-", 100}, SearchCase{"LdPathOnly", "-", "$L", 200},
                      SearchCase{"StepLibWins", "$S", "$L", 100},
                      SearchCase{"LaterDirectoryOfTheList", "$E:$S/", "-", 100},
                      SearchCase{"FallsBackToLdPath", "$E", "$E/:$L", 200},
                      SearchCase{"EmptyElementsSkipped", "::$E::", ":$L:", 200},
                      SearchCase{"NeitherSet", "-", "-", 0}, SearchCase{"OnlyEmptyElements", ":", "::", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramSearchPaths, EmptyElementsOfAListAreSkipped) {
    EXPECT_EQ(Loader::splitPath(":a::b/:"), (std::vector<std::string>{"a", "b/"}));
    EXPECT_TRUE(Loader::splitPath("").empty());
    EXPECT_TRUE(Loader::splitPath(":::").empty());
}

// Names that are paths, too long or otherwise not program names are not found, and no
// file outside the search directories is opened for them.
TEST(ProgramSearchNames, NamesThatAreNotProgramNamesAreNotFound) {
    TempDir top;
    const fs::path inner = top.path() / "lib";
    fs::create_directories(inner);
    installObject(top.path(), "PROGY"); // one level above the search directory
    fs::copy_file(top.path() / "PROGY.asmo", top.path() / "..asmo");
    fs::copy_file(nativeLibrary(), top.path() / "PROGY_TAVIX_VM_EXIT.so");
    Machine machine;
    ScopedEnv steplib("STEPLIB", inner.string());
    ScopedEnv ldPath("LD_LIBRARY_PATH", inner.string());
    const std::vector<std::string> names = {"../PROGY", "lib/../../PROGY", "/PROGY", ".", "", "PROG Y", "PROGY.asmo",
                                            "ABCDEFGHIJKLMNOPQRS", std::string("PRO\0GY", 6)};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(machine.loader().loadProgram(name, name), -1);
        EXPECT_EQ(machine.loader().loadAsmProgram(name, name, inner.string()), -1);
        EXPECT_EQ(machine.loader().loadNonAsmProgram(name, inner.string()), -1);
    }
    EXPECT_EQ(machine.loader().getProgramMap().size(), 1u); // the built-in CICS program only
    EXPECT_TRUE(Loader::isValidProgramName("A@#$_-9z"));
    EXPECT_TRUE(Loader::isValidProgramName("ABCDEFGHIJKLMNOPQR"));
}

// The warning names both files looked for, then the lists searched and every file
// that was found but could not be used.
struct FailureCase {
    const char* name;
    std::function<void(const fs::path&)> prepare;
    const char* program;
    const char* entry;
    const char* detail; // after the warning line; "$D" stands for the directory
};

class SearchFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(SearchFailure, WarningSaysWhatWasFound) {
    const FailureCase& c = GetParam();
    TempDir top;
    c.prepare(top.path());
    const ChildResult child = runInChild([&] {
        Machine machine;
        ScopedEnv steplib("STEPLIB", top.path().string());
        std::printf("result=%lld\n", static_cast<long long>(machine.loader().loadProgram(c.program, c.entry)));
    });
    std::string detail = c.detail;
    for (size_t at; (at = detail.find("$D")) != std::string::npos;)
        detail.replace(at, 2, top.path().string());
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(child.output, "[WARNING] TAVIXE: CANNOT FIND LOADABLE PROGRAM. [" + std::string(c.program) +
                                ".asmo] OR [" + c.program + "_TAVIX_VM_EXIT.so]\nTAVIX: SEARCHED STEPLIB [" +
                                top.path().string() + "], LD_LIBRARY_PATH NOT SET\n" + detail + "result=-1\n");
}

INSTANTIATE_TEST_SUITE_P(
    Found, SearchFailure,
    ::testing::Values(
        FailureCase{"Nothing", [](const fs::path&) {}, "NOWHERE", "NOWHERE", ""},
        FailureCase{"ObjectWithoutTheEntry", [](const fs::path& dir) { installObject(dir, "PROGY"); }, "PROGY",
                    "NOPE", "TAVIX: [$D/PROGY.asmo] IS LOADED BUT DEFINES NO ENTRY [NOPE]\n"},
        FailureCase{"LibraryWithoutTheExitFunction",
                    [](const fs::path& dir) { fs::copy_file(nativeLibrary(), dir / "libWRONG_TAVIX_VM_EXIT.so"); },
                    "WRONG", "WRONG",
                    "TAVIX: NATIVE LIBRARY [$D/libWRONG_TAVIX_VM_EXIT.so] NOT USABLE: "
                    "$D/libWRONG_TAVIX_VM_EXIT.so: undefined symbol: WRONG_TAVIX_VM_EXIT\n"},
        FailureCase{"LibraryThatDoesNotLoad",
                    [](const fs::path& dir) {
                        std::FILE* out = std::fopen((dir / "BROKEN_TAVIX_VM_EXIT.so").c_str(), "wb");
                        std::fputs("no library\n", out);
                        std::fclose(out);
                    },
                    "BROKEN", "BROKEN",
                    "TAVIX: NATIVE LIBRARY [$D/BROKEN_TAVIX_VM_EXIT.so] NOT USABLE: "
                    "$D/BROKEN_TAVIX_VM_EXIT.so: file too short\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The exit library under each of its three file names. Run in a child: a library once
// opened stays visible to the process's own symbol lookup.
class NativeProgram : public ::testing::TestWithParam<const char*> {};

TEST_P(NativeProgram, IsFoundUnderEachFileName) {
    TempDir top;
    const fs::path dir = top.path() / "native";
    fs::create_directories(dir);
    fs::copy_file(nativeLibrary(), dir / GetParam());
    const ChildResult child = runInChild([&] {
        Machine machine;
        ScopedEnv ldPath("LD_LIBRARY_PATH", ":" + (top.path() / "none").string() + ":" + dir.string());
        Loader& loader = machine.loader();
        const int64_t cell = loader.loadProgram("NATIVEP", "NATIVEP");
        using Exit = int (*)(char*, char*, char*, char*, char*, char*, char*, char*, char*, char*);
        auto exit = reinterpret_cast<Exit>(loader.findProgramELF(cell));
        char one[1] = {1};
        std::printf("cell-ok=%d word-ok=%d size=%llu amode=%d call=%d other=%d\n", cell > 8192,
                    machine.word(static_cast<uint64_t>(cell)) == static_cast<uint32_t>(cell),
                    static_cast<unsigned long long>(loader.getProgramSizeTAVIX("NATIVEP")),
                    static_cast<int>(loader.getAddressMode("NATIVEP")),
                    exit != nullptr ? exit(one, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                           nullptr, nullptr)
                                    : -1,
                    loader.findProgramELF(cell + 4) == nullptr);
    });
    EXPECT_EQ(child.status, 0) << child.output;
    EXPECT_NE(child.output.find("cell-ok=1 word-ok=1 size=0 amode=0 call=43 other=1"), std::string::npos) << child.output;
}

INSTANTIATE_TEST_SUITE_P(FileNames, NativeProgram,
                         ::testing::Values("NATIVEP_TAVIX_VM_EXIT.so", "libNATIVEP_TAVIX_VM_EXIT.so",
                                           "NATIVEP_TAVIX_VM_EXIT"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& ch : name)
                                 if (ch == '.')
                                     ch = '_';
                             return name;
                         });

// An object program whose V-constant names a native program: the constant gets the
// native program's cell, which holds its own address.
TEST(NativeProgramReference, ObjectProgramRefersToANativeProgram) {
    TempDir top;
    installObject(top.path(), "NATCALL");
    fs::copy_file(nativeLibrary(), top.path() / "libNATIVEP_TAVIX_VM_EXIT.so");
    const ChildResult child = runInChild([&] {
        Machine machine;
        ScopedEnv steplib("STEPLIB", top.path().string());
        const int64_t base = machine.loader().loadProgram("NATCALL", "NATCALL");
        const int64_t cell = machine.loader().findGlobalEntry("NATIVEP");
        // NATCALL: LR, ST, L, BALR, L, BR (20 bytes), NSAVE at 20, VNAT at 24.
        std::printf("vcon-ok=%d native=%d\n", machine.word(static_cast<uint64_t>(base + 24)) == cell,
                    machine.loader().findProgramELF(cell) != nullptr);
        const int deleted = machine.loader().deleteProgram("NATIVEP");
        std::printf("delete=%d after=%d\n", deleted, machine.loader().findProgramELF(cell) == nullptr);
    });
    EXPECT_EQ(child.status, 0) << child.output;
    EXPECT_NE(child.output.find("vcon-ok=1 native=1\ndelete=0 after=1\n"), std::string::npos) << child.output;
}

} // namespace
} // namespace tavix::test
