// Object programs in storage: image, relocations, common areas, external references,
// entries, labels, symbols, debug records and source paths. Locations are those of the
// fixture sources, counted by hand.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "LoaderHarness.h"
#include "ObjectBytes.h"
#include "vm/DataArea.h"
#include "vm/Loader.h"
#include "vm/LoaderObjectCache.h"

using namespace tavix::vm;

namespace tavix::test {
namespace {

class LoadObject : public ::testing::Test {
protected:
    void SetUp() override { steplib = std::make_unique<ScopedEnv>("STEPLIB", dir.path().string()); }

    int64_t load(const std::string& name) { return machine.loader().loadProgram(name, name); }

    TempDir dir;
    Machine machine;
    std::unique_ptr<ScopedEnv> steplib;
};

// RELOC: BR at 0, HERE at 2, DUP 3A(HERE) at 4, DIFF A(HERE,THERE) at 16, ADDR3 AL3(THERE)
// at 24, AFTER X'EE' at 27, CADDR A(CF1,CF2) at 28, BADDR A(BIGEND) at 36, THERE at 40;
// CF1 and CF2 at 0 and 4 in COMA, BIGEND at 6000 in BIGC.
TEST_F(LoadObject, RelocatesEveryElementAgainstItsSection) {
    installObject(dir.path(), "RELOC");
    const int64_t base = load("RELOC");
    ASSERT_GT(base, 0);
    const uint32_t l = static_cast<uint32_t>(base);
    EXPECT_EQ(machine.bytes(base, 4), (std::vector<uint8_t>{0x07, 0xFE, 0x01, 0x02}));
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(machine.word(base + 4 + 4 * k), l + 2) << "DUP element " << k;
    EXPECT_EQ(machine.word(base + 16), l + 2);
    EXPECT_EQ(machine.word(base + 20), l + 40);
    const uint32_t there = l + 40;
    EXPECT_EQ(machine.bytes(base + 24, 4), (std::vector<uint8_t>{static_cast<uint8_t>(there >> 16),
                                                                 static_cast<uint8_t>(there >> 8),
                                                                 static_cast<uint8_t>(there), 0xEE}));

    const int64_t coma = machine.loader().findLocationByCommonSectionName("!COMA");
    const int64_t bigc = machine.loader().findLocationByCommonSectionName("!BIGC");
    ASSERT_GT(coma, 0);
    ASSERT_GT(bigc, 0);
    EXPECT_EQ(machine.word(base + 28), static_cast<uint32_t>(coma));
    EXPECT_EQ(machine.word(base + 32), static_cast<uint32_t>(coma + 4));
    EXPECT_EQ(machine.word(base + 36), static_cast<uint32_t>(bigc + 6000));
    EXPECT_EQ(machine.loader().getCommonSectionSize("!COMA"), 4096u);

    // BIGC is sized from its use (a field at 6000), and no other block overlaps it.
    const uint64_t bigSize = machine.loader().getCommonSectionSize("!BIGC");
    EXPECT_GE(bigSize, 6004u);
    const auto disjoint = [](int64_t a, uint64_t an, int64_t b, uint64_t bn) {
        return a + static_cast<int64_t>(an) <= b || b + static_cast<int64_t>(bn) <= a;
    };
    EXPECT_TRUE(disjoint(bigc, bigSize, coma, 4096));
    EXPECT_TRUE(disjoint(bigc, bigSize, base, 44));
    const int64_t next = static_cast<int64_t>(machine.data().allocHeap(bigSize, false, AMODE_24));
    EXPECT_TRUE(disjoint(bigc, bigSize, next, bigSize));
}

// Elements of one relocation record that hold different values each keep their own.
TEST_F(LoadObject, DuplicatedElementsKeepTheirOwnValues) {
    std::string bytes = objectBytes("RELOC");
    putBE32(bytes, recordOffset(bytes, 4) + 4 + 8, 0x10); // DUP's second element
    dir.write("RELOC.asmo", bytes);
    const int64_t base = load("RELOC");
    const uint32_t l = static_cast<uint32_t>(base);
    EXPECT_EQ(machine.word(base + 4), l + 2);
    EXPECT_EQ(machine.word(base + 8), l + 0x10);
    EXPECT_EQ(machine.word(base + 12), l + 2);
}

TEST_F(LoadObject, ProgramsNamingOneCommonSectionShareItsArea) {
    installObject(dir.path(), "RELOC");
    installObject(dir.path(), "RELOC2");
    const int64_t first = load("RELOC2");
    const int64_t second = load("RELOC");
    const int64_t coma = machine.loader().findLocationByCommonSectionName("!COMA");
    EXPECT_EQ(machine.word(first + 4), static_cast<uint32_t>(coma + 4));
    EXPECT_EQ(machine.word(second + 32), static_cast<uint32_t>(coma + 4));
}

// PROGA: V(PROGB) at 32, entry AHELP at 22. PROGB: V(AHELP) at 28.
TEST_F(LoadObject, ProgramsReferToEachOtherThroughVConstants) {
    installObject(dir.path(), "PROGA");
    installObject(dir.path(), "PROGB");
    const int64_t a = load("PROGA");
    ASSERT_GT(a, 0);
    const int64_t b = machine.loader().findGlobalEntry("PROGB");
    ASSERT_GT(b, 0);
    EXPECT_EQ(machine.loader().findGlobalEntry("AHELP"), a + 22);
    EXPECT_EQ(machine.word(a + 32), static_cast<uint32_t>(b));
    EXPECT_EQ(machine.word(b + 28), static_cast<uint32_t>(a + 22));
    EXPECT_EQ(machine.loader().getProgramSizeTAVIX("PROGA"), 36u);
    EXPECT_EQ(machine.loader().getProgramSizeTAVIX("AHELP"), 0u);
    // Known now: found without any search.
    EXPECT_EQ(machine.loader().loadProgram("NOSUCH", "AHELP"), a + 22);
}

TEST_F(LoadObject, ExtrnLoadsTheProgramAndStoresNothing) {
    installObject(dir.path(), "PROGX");
    installObject(dir.path(), "PROGY");
    const int64_t x = load("PROGX");
    ASSERT_GT(x, 0);
    EXPECT_EQ(machine.bytes(x + 6, 4), (std::vector<uint8_t>{0xDE, 0xAD, 0xBE, 0xEF}));
    EXPECT_GT(machine.loader().findGlobalEntry("PROGY"), 0);
    EXPECT_EQ(machine.loader().getProgramMap().count("PROGY"), 1u);
}

TEST_F(LoadObject, RegistersLabelsSymbolsAndDebugRecords) {
    installObject(dir.path(), "PROGA", true);
    installObject(dir.path(), "PROGB");
    const int64_t a = load("PROGA");
    Loader& loader = machine.loader();

    const auto labels = loader.getLabelMap();
    ASSERT_EQ(labels.count(a + 22), 1u);
    EXPECT_EQ(labels.at(a + 22), "(PROGA)AHELP");
    EXPECT_EQ(labels.at(a), "(PROGA)PROGA");

    const InternalSymbol* save = loader.getInternalSymbolByName("PROGA", "ASAVE");
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->getLocationCounter(), a + 28);
    EXPECT_EQ(save->getAllocSize(), 4);
    EXPECT_EQ(loader.getInternalSymbolByLC(a + 28), loader.getInternalSymbolByLC(a + 28));
    ASSERT_NE(loader.getInternalSymbolByLC(a + 28), nullptr);
    EXPECT_EQ(loader.getInternalSymbolByLC(a + 28)->getName(), "ASAVE");
    EXPECT_EQ(loader.getInternalSymbolByName("PROGA", "NOSUCH"), nullptr);

    // The BALR at 10 of PROGA, line 8 of its source.
    bool found = false;
    for (const TavixDebugInfo* info : loader.getDebugLCTable()) {
        EXPECT_EQ(info->GetProgramName(), "PROGA");
        if (info->GetLocationCounter() == a + 10) {
            found = true;
            EXPECT_EQ(info->GetOpcodeString(), "BALR");
            EXPECT_EQ(info->GetLineNo(), 8);
        }
    }
    EXPECT_TRUE(found);

    std::string path;
    for (const std::string& piece : loader.getAsmiPath())
        path += piece;
    EXPECT_NE(path.find("vm_loader/PROGA.asmi"), std::string::npos) << path;
}

TEST_F(LoadObject, AnEntryTheFileDoesNotDefineGivesMinusOneWithTheProgramLoaded) {
    installObject(dir.path(), "PROGY");
    EXPECT_EQ(machine.loader().loadAsmProgram("PROGY", "OTHER", dir.path().string()), -1);
    EXPECT_GT(machine.loader().findGlobalEntry("PROGY"), 0);
}

TEST_F(LoadObject, ASizeRecordAndEndRecordMakeAnEmptyProgram) {
    std::string bytes = objectBytes("PROGY").substr(0, 2 * kRecord);
    bytes += std::string(1, '\x7f') + std::string(kRecord - 1, '\0');
    putLE64(bytes, 4, 16);
    dir.write("EMPTY.asmo", bytes);
    EXPECT_EQ(machine.loader().loadAsmProgram("EMPTY", "EMPTY", dir.path().string()), -1);
    EXPECT_EQ(machine.loader().getProgramSizeTAVIX("EMPTY"), 16u);
}

TEST_F(LoadObject, DeletedProgramIsForgottenAndLoadsAgainElsewhere) {
    installObject(dir.path(), "PROGY");
    const int64_t first = load("PROGY");
    EXPECT_EQ(machine.loader().deleteProgram("PROGY"), 0);
    EXPECT_EQ(machine.loader().findGlobalEntry("PROGY"), -1);
    EXPECT_EQ(machine.loader().getLabelMap().count(first), 0u);
    EXPECT_EQ(machine.loader().deleteProgram("PROGY"), 4);
    const int64_t second = load("PROGY");
    EXPECT_GT(second, 0);
    EXPECT_NE(second, first);
}

TEST_F(LoadObject, ClearForgetsProgramsAndTheyLoadAgain) {
    installObject(dir.path(), "PROGA");
    installObject(dir.path(), "PROGB");
    const int64_t a = load("PROGA");
    machine.data().clear();
    machine.loader().clear(true);
    EXPECT_EQ(machine.loader().findGlobalEntry("PROGA"), -1);
    EXPECT_EQ(machine.loader().findGlobalEntry("AHELP"), -1);
    EXPECT_EQ(machine.loader().getProgramMap().size(), 1u); // the built-in CICS program
    EXPECT_EQ(machine.loader().findGlobalEntry("DFHEAI0"), 8350);

    const int64_t again = load("PROGA");
    ASSERT_GT(again, 0);
    const int64_t b = machine.loader().findGlobalEntry("PROGB");
    EXPECT_EQ(machine.word(again + 32), static_cast<uint32_t>(b));
    EXPECT_EQ(machine.word(b + 28), static_cast<uint32_t>(again + 22));
    // Symbols keep the record of their first load.
    EXPECT_EQ(machine.loader().getInternalSymbolByName("PROGA", "ASAVE")->getLocationCounter(), a + 28);
}

// A machine cleared between two runs holds the symbols and source paths of the
// programs loaded since, not of every program loaded before.
TEST_F(LoadObject, ClearForgetsTheSymbolsAndSourcePathsOfThePrograms) {
    installObject(dir.path(), "PROGA", true);
    installObject(dir.path(), "PROGB", true);
    std::size_t paths = 0;
    for (int run = 0; run < 3; ++run) {
        machine.data().clear();
        machine.loader().clear(true);
        EXPECT_EQ(machine.loader().getInternalSymbolByName("PROGA", "ASAVE"), nullptr);
        EXPECT_TRUE(machine.loader().getAsmiPath().empty());
        const int64_t a = load("PROGA");
        ASSERT_GT(a, 0);
        ASSERT_NE(machine.loader().getInternalSymbolByName("PROGA", "ASAVE"), nullptr);
        EXPECT_EQ(machine.loader().getInternalSymbolByName("PROGA", "ASAVE")->getLocationCounter(), a + 28);
        if (run == 0)
            paths = machine.loader().getAsmiPath().size();
        EXPECT_GT(paths, 0u);
        EXPECT_EQ(machine.loader().getAsmiPath().size(), paths) << "run " << run;
    }
}

// Rewrites a file with other bytes, its modification time kept.
void rewriteKeepingTheTime(const std::filesystem::path& file, const std::string& bytes) {
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    std::FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    const struct timespec times[2] = {before.st_mtim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

// Past the clock tick of a file's last change, so that a read now is kept.
void letTheFileSettle() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

// The parsed object of a file outlives a clear; a load after it takes the file as it is
// then: rewritten in place or replaced by another file, with the same size and time, at
// once, it is read again.
TEST_F(LoadObject, AProgramLoadedAfterAClearIsItsFileAsItIsNow) {
    const std::filesystem::path path = installObject(dir.path(), "PROGY");
    const std::string original = objectBytes("PROGY");
    const std::string la5("\x41\xF0\x00\x05", 4); // LA 15,5
    const std::size_t at = original.find(la5);
    ASSERT_NE(at, std::string::npos);
    std::string changed = original;
    changed[at + 3] = 7; // LA 15,7: same size
    const auto loadAfterClear = [&] {
        machine.data().clear();
        machine.loader().clear(true);
        const int64_t entry = load("PROGY");
        return entry < 0 ? 0u : machine.word(static_cast<uint64_t>(entry));
    };

    letTheFileSettle();
    ASSERT_GT(load("PROGY"), 0);
    EXPECT_EQ(loadAfterClear(), 0x41F00005u) << "unchanged";

    rewriteKeepingTheTime(path, changed);
    EXPECT_EQ(loadAfterClear(), 0x41F00007u) << "rewritten in place";

    letTheFileSettle();
    EXPECT_EQ(loadAfterClear(), 0x41F00007u);
    const std::filesystem::path other = dir.path() / "other.asmo";
    std::filesystem::copy_file(path, other);
    rewriteKeepingTheTime(other, original);
    std::filesystem::rename(other, path);
    EXPECT_EQ(loadAfterClear(), 0x41F00005u) << "replaced by a file of the same size and time";
}

// A file read after its last change is kept while it stays as it is.
TEST(ObjectCache, KeepsTheObjectOfAFileUntilTheFileChanges) {
    TempDir dir;
    const std::filesystem::path path = installObject(dir.path(), "PROGY");
    letTheFileSettle();
    ObjectCache cache;
    const std::shared_ptr<const ObjectFile> read = cache.read(path);
    ASSERT_EQ(read->error(), "");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(cache.kept(path, st), read);

    rewriteKeepingTheTime(path, objectBytes("PROGY"));
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(cache.kept(path, st), nullptr);
}

TEST_F(LoadObject, ModesOfAProgramWithoutExternalReferences) {
    installObject(dir.path(), "MODE31");
    EXPECT_GT(load("MODE31"), 0);
    EXPECT_EQ(machine.loader().getGlobalAMODE(), AMODE_31);
    EXPECT_EQ(machine.loader().getGlobalRMODE(), AMODE_31);
    EXPECT_EQ(machine.loader().getAddressMode("MODE31"), AMODE_31);
    EXPECT_GE(machine.loader().findGlobalEntry("MODE31"), 0x1000000); // the 31-bit arena
}

TEST_F(LoadObject, ModesFallTo24WhenAnotherObjectProgramIsReached) {
    installObject(dir.path(), "MODEEXT");
    installObject(dir.path(), "PROGY");
    EXPECT_GT(load("MODEEXT"), 0);
    EXPECT_EQ(machine.loader().getGlobalAMODE(), AMODE_24);
    EXPECT_EQ(machine.loader().getGlobalRMODE(), AMODE_24);
    EXPECT_LT(machine.loader().findGlobalEntry("PROGY"), 0x1000000);
}

// The modes come from the first program loaded after a clear, not from one before it.
TEST_F(LoadObject, ModesAfterAClearAreThoseOfTheProgramLoadedThen) {
    installObject(dir.path(), "MODE31");
    installObject(dir.path(), "PROGY");
    EXPECT_GT(load("MODE31"), 0);
    machine.data().clear();
    machine.loader().clear(true);
    const int64_t y = load("PROGY");
    EXPECT_GT(y, 0);
    EXPECT_EQ(machine.loader().getGlobalAMODE(), AMODE_24);
    EXPECT_EQ(machine.loader().getGlobalRMODE(), AMODE_24);
    EXPECT_LT(y, 0x1000000);
}

} // namespace
} // namespace tavix::test
