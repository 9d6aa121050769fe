// The C calls of the catalog, name, volume and allocation libraries against a
// temporary data-set root.
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/TempRoot.h"
#include "host/DataSets.h"
#include "host/Gild.h"
#include "host/Kelp.h"
#include "host/Quil.h"
#include "host/Tusk.h"
#include "host/Vexa.h"
#include "host/Vtoc.h"

namespace {

using namespace tavix::host;
namespace fs = std::filesystem;

struct TuskCase {
    const char* text;
    int expected;
};

TEST(TuskCheckDsname, AcceptsNamesWithOptionalMember) {
    const TuskCase cases[] = {
        {"MY.PS", 0},
        {"my.pds(mem1)", 0},
        {"MY.PDS(ABCDEFGH)", 0},
        {"MY.PDS(ABCDEFGHI)", VEXA_ERR_INVALID_NAME},
        {"MY.PDS()", VEXA_ERR_INVALID_NAME},
        {"MY.PDS(1A)", VEXA_ERR_INVALID_NAME},
        {"MY.PDS(A)B", VEXA_ERR_INVALID_NAME},
        {"MY.PDS(A(B))", VEXA_ERR_INVALID_NAME},
        {"MY.PDS)", VEXA_ERR_INVALID_NAME},
        {"MY PS", VEXA_ERR_INVALID_NAME},
        {"", VEXA_ERR_INVALID_NAME},
        {"../../ETC", VEXA_ERR_INVALID_NAME},
        {"ABCDEFGH.ABCDEFGH.ABCDEFGH.ABCDEFGH.ABCDEFGH(ABCDEFGH)", 0},
        {"ABCDEFGH.ABCDEFGH.ABCDEFGH.ABCDEFGH.ABCDEFGH.ABCDEFGH.ABCDEFGH.ABCDEFGH", VEXA_ERR_INVALID_NAME},
    };
    for (const TuskCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tusk_check_dsname(c.text), c.expected);
    }
    EXPECT_EQ(tusk_check_dsname(nullptr), VEXA_ERR_INVALID_NAME);
}

class CatalogCalls : public tavix::test::TempRootTest {
protected:
    void SetUp() override {
        TempRootTest::SetUp();
        ASSERT_EQ(kelp_initialize(), 0);
        define("MY.FB", "PS", "FB", 80, 800);
        define("MY.LIB", "PO", "VB", 255, 0);
        define("MY.KSDS", "KSDS", "", 100, 0, 8, 2);
    }
    void define(const std::string& dsname, const std::string& dsorg, const std::string& recfm, int lrecl,
                int blksize, int keyLength = 0, int keyOffset = 0) {
        CatalogEntry e = tavix::test::newEntry(dsname, dsorg, recfm, lrecl, blksize, keyLength, keyOffset);
        ASSERT_EQ(completeNewEntry(e), "");
        ASSERT_EQ(defineDataSet(e), 0);
    }
    bool onVolume(const char* volser, const char* dsname) {
        int found = -1;
        EXPECT_EQ(gild_check_ds_existency(volser, dsname, -1, &found), 0);
        return found == 1;
    }
};

TEST_F(CatalogCalls, TheRootAndCatalogAreMadeOnFirstUse) {
    EXPECT_TRUE(fs::exists(rootPath() + "/catalog.db"));
    EXPECT_TRUE(fs::is_directory(rootPath() + "/locks"));
    EXPECT_EQ(kelpx_initialize(), 0);
}

TEST(CatalogInitialize, CreatesNothingAndNeedsNoRootUntilTheCatalogIsUsed) {
    tavix::test::TempDir dir;
    const std::string root = dir.path().string() + "/never";
    setenv("TAVIX_DSROOT", root.c_str(), 1);
    resetProcessCatalog();
    EXPECT_EQ(kelp_initialize(), 0);
    EXPECT_EQ(kelpx_initialize(), 0);
    EXPECT_FALSE(fs::exists(root));

    unsetenv("TAVIX_DSROOT");
    const std::string xdg = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
    const std::string home = getenv("HOME") ? getenv("HOME") : "";
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    EXPECT_EQ(kelp_initialize(), 0);
    EXPECT_EQ(kelpx_initialize(), 0);
    kelp_entry entry;
    EXPECT_LT(kelp_info("CATALOG", "MY.FB", 5, &entry, nullptr), 0);
    if (!xdg.empty()) setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    if (!home.empty()) setenv("HOME", home.c_str(), 1);
}

TEST_F(CatalogCalls, KelpInfoFillsTheRecord) {
    kelp_entry entry;
    // A 44-byte blank-padded field, read for 65 bytes: the name ends at the blank.
    char field[65];
    std::memset(field, ' ', sizeof field);
    std::memcpy(field, "my.fb", 5);
    ASSERT_EQ(kelp_info("CATALOG", field, 65, &entry, nullptr), 0);
    EXPECT_EQ(std::string(entry.dsname, 44), "MY.FB" + std::string(39, ' '));
    EXPECT_EQ(std::string(entry.dsorg, 4), std::string("PS\0\0", 4));
    EXPECT_STREQ(entry.recfm, "FB");
    EXPECT_EQ(std::string(entry.volser, 6), "TAVIX1");
    EXPECT_EQ(reinterpret_cast<const char*>(&entry) + 56, entry.volser);
    EXPECT_EQ(entry.lrecl, 80);
    EXPECT_EQ(entry.blksize, 800);

    ASSERT_EQ(kelp_info(nullptr, "MY.KSDS", -1, &entry, nullptr), 0);
    EXPECT_STREQ(entry.dsorg, "VS");
    EXPECT_EQ(entry.keyLength, 8);
    EXPECT_EQ(entry.keyOffset, 2);
}

TEST_F(CatalogCalls, KelpInfoFailuresLeaveAnEmptyRecord) {
    kelp_entry entry;
    std::memset(&entry, 'x', sizeof entry);
    EXPECT_EQ(kelp_info(nullptr, "NOT.THERE", -1, &entry, nullptr), VEXA_ERR_NOT_CATALOGED);
    EXPECT_EQ(entry.volser[0], '\0');
    EXPECT_EQ(kelp_info(nullptr, "BAD..NAME", -1, &entry, nullptr), VEXA_ERR_INVALID_NAME);
    // The name is cut at nameSize: "MY.FBX" read for 5 bytes is MY.FB.
    EXPECT_EQ(kelp_info(nullptr, "MY.FBX", 5, &entry, nullptr), 0);
    EXPECT_EQ(kelp_info(nullptr, "MY.FB", -1, nullptr, nullptr), VEXA_ERR_BAD_REQUEST);
}

TEST_F(CatalogCalls, UncatalogKeepsDataScratchRemovesIt) {
    const fs::path data = rootPath() + "/volumes/TAVIX1/MY.FB";
    EXPECT_EQ(kelpx_delete("CATALOG", "MY.FB", 65, 0x2020), 0);
    kelp_entry entry;
    EXPECT_EQ(kelp_info(nullptr, "MY.FB", -1, &entry, nullptr), VEXA_ERR_NOT_CATALOGED);
    EXPECT_TRUE(fs::exists(data));
    EXPECT_TRUE(onVolume("TAVIX1", "MY.FB"));
    EXPECT_EQ(kelpx_delete("CATALOG", "MY.FB", 65, 0x2020), VEXA_ERR_NOT_CATALOGED);

    EXPECT_EQ(kelpx_remove("MY.FB", "TAVIX1", 0x2001), 0);
    EXPECT_FALSE(fs::exists(data));
    EXPECT_FALSE(onVolume("TAVIX1", "MY.FB"));
    EXPECT_EQ(kelpx_remove("MY.FB", "TAVIX1", 0x2001), VEXA_ERR_NOT_FOUND);
}

TEST_F(CatalogCalls, ScratchOfACatalogedDataSetUncatalogsIt) {
    EXPECT_EQ(kelpx_remove("MY.LIB", "OTHER", 0x2001), VEXA_ERR_NOT_FOUND);
    EXPECT_TRUE(fs::is_directory(rootPath() + "/volumes/TAVIX1/MY.LIB"));
    EXPECT_EQ(kelpx_remove("my.lib", "tavix1", 0x2001), 0);
    EXPECT_FALSE(fs::exists(rootPath() + "/volumes/TAVIX1/MY.LIB"));
    kelp_entry entry;
    EXPECT_EQ(kelp_info(nullptr, "MY.LIB", -1, &entry, nullptr), VEXA_ERR_NOT_CATALOGED);
    EXPECT_EQ(kelpx_remove("A..B", "TAVIX1", 0), VEXA_ERR_INVALID_NAME);
    EXPECT_EQ(kelpx_remove("MY.KSDS", "../X", 0), VEXA_ERR_INVALID_NAME);
}

TEST_F(CatalogCalls, GildFindsDataOnItsVolumeOnly) {
    EXPECT_TRUE(onVolume("TAVIX1", "MY.FB"));
    EXPECT_TRUE(onVolume("TAVIX1", "MY.KSDS")) << "a VSAM cluster exists from its definition on";
    EXPECT_FALSE(onVolume("OTHER", "MY.FB"));
    EXPECT_FALSE(onVolume("TAVIX1", "NOT.THERE"));
    // The volume serial field of a kelp_entry record: 6 bytes, then NUL.
    kelp_entry entry;
    ASSERT_EQ(kelp_info(nullptr, "MY.FB", -1, &entry, nullptr), 0);
    int found = 0;
    EXPECT_EQ(gild_check_ds_existency(entry.volser, "MY.FB   ", 8, &found), 0);
    EXPECT_EQ(found, 1);

    fs::remove(rootPath() + "/volumes/TAVIX1/MY.FB");
    EXPECT_FALSE(onVolume("TAVIX1", "MY.FB")) << "cataloged, but its data are gone";

    found = 7;
    EXPECT_EQ(gild_check_ds_existency("", "MY.FB", -1, &found), VEXA_ERR_INVALID_NAME);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(gild_check_ds_existency("TAVIX1", "MY/FB", -1, &found), VEXA_ERR_INVALID_NAME);
    EXPECT_EQ(gild_check_ds_existency("TAVIX1", "MY.FB", -1, nullptr), VEXA_ERR_BAD_REQUEST);
}

TEST_F(CatalogCalls, VtocGivesAttributesOfDataSetsOnTheVolume) {
    kelp_entry element;
    ASSERT_EQ(vtoc_get_element("TAVIX1", "MY.LIB", &element), 0);
    EXPECT_STREQ(element.dsorg, "PO");
    EXPECT_STREQ(element.recfm, "VB");
    EXPECT_EQ(element.lrecl, 255);
    EXPECT_EQ(vtoc_get_element("OTHER", "MY.LIB", &element), VTOC_NOT_ON_VOLUME);
    EXPECT_EQ(vtoc_get_element("TAVIX1", "NOT.THERE", &element), VTOC_NOT_ON_VOLUME);
    EXPECT_EQ(kelpx_delete(nullptr, "MY.LIB", -1, 0), 0);
    EXPECT_EQ(vtoc_get_element("TAVIX1", "MY.LIB", &element), VTOC_NOT_ON_VOLUME);
}

TEST_F(CatalogCalls, QuilAllocationGivesDcbAttributes) {
    const int handle = quil_allocate("TAVIXTMP", "DSNAME=MY.FB,VOL=SER=TAVIX1,DISP=(OLD)", 0);
    ASSERT_GE(handle, 0);
    quil_dcb dcb;
    std::memset(&dcb, 'x', sizeof dcb);
    ASSERT_EQ(quil_get_dcb("TAVIXTMP", 0, &dcb), 0);
    EXPECT_STREQ(dcb.recfm, "FB");
    EXPECT_EQ(dcb.lrecl, 80);
    EXPECT_EQ(dcb.blksize, 800);
    char dsorg[8];
    std::memset(dsorg, 'x', sizeof dsorg);
    ASSERT_EQ(quil_nvsm_info(handle, dsorg, 0), 0);
    EXPECT_EQ(std::string(dsorg, 8), std::string("PS\0\0\0\0\0\0", 8));
    EXPECT_EQ(quil_free_dcb(&dcb), 0);
    EXPECT_EQ(quil_unallocate(handle, 0, 0), 0);
    EXPECT_EQ(quil_unallocate(handle, 0, 0), VEXA_ERR_BAD_DESCRIPTOR);
    EXPECT_EQ(quil_nvsm_info(handle, dsorg, 0), VEXA_ERR_BAD_DESCRIPTOR);
    EXPECT_EQ(quil_get_dcb("TAVIXTMP", 0, &dcb), VEXA_ERR_NO_DD);
}

TEST_F(CatalogCalls, QuilAllocationTextIsParsedStrictly) {
    struct Case {
        const char* ddname;
        const char* text;
        int expected;
    } cases[] = {
        {"TAVIXTMP", "DSNAME=MY.FB,VOL=SER=TAVIX1", VEXA_ERR_BAD_REQUEST},
        {"TAVIXTMP", "DSNAME=MY.FB,VOL=SER=TAVIX1,DISP=(OLD),X=Y", VEXA_ERR_BAD_REQUEST},
        {"TAVIXTMP", "DSNAME=MY.FB,DISP=(OLD)", VEXA_ERR_BAD_REQUEST},
        {"TAVIXTMP", " DSNAME=MY.FB,VOL=SER=TAVIX1,DISP=(OLD)", VEXA_ERR_BAD_REQUEST},
        {"TAVIXTMP", "DSNAME=MY.FB,VOL=SER=TAVIX1,DISP=(OLD),VOL=SER=X,DISP=(OLD)", VEXA_ERR_BAD_REQUEST},
        {"TAVIXTMP", "DSNAME=MY.FB',VOL=SER=TAVIX1,DISP=(OLD)", VEXA_ERR_BAD_REQUEST},
        {"TAVIXTMP", "DSNAME=../MY,VOL=SER=TAVIX1,DISP=(OLD)", VEXA_ERR_BAD_REQUEST},
        {"TAVIXTMP", "DSNAME=MY.FB,VOL=SER=TAVIX1X,DISP=(OLD)", VEXA_ERR_BAD_REQUEST},
        {"TAVIXTMP", "", VEXA_ERR_BAD_REQUEST},
        {"BAD/DD", "DSNAME=MY.FB,VOL=SER=TAVIX1,DISP=(OLD)", VEXA_ERR_BAD_REQUEST},
        {"TAVIXTMP", "DSNAME=NOT.THERE,VOL=SER=TAVIX1,DISP=(OLD)", VEXA_ERR_NOT_CATALOGED},
        {"TAVIXTMP", "DSNAME=MY.FB,VOL=SER=OTHER,DISP=(OLD)", VEXA_ERR_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(quil_allocate(c.ddname, c.text, 0), c.expected);
    }
    EXPECT_EQ(quil_allocate("TAVIXTMP", nullptr, 0), VEXA_ERR_BAD_REQUEST);
}

TEST_F(CatalogCalls, QuilHandlesAreReusedAndTheLatestDdNameWins) {
    const int first = quil_allocate("DD1", "DSNAME=MY.FB,VOL=SER=TAVIX1,DISP=(OLD)", 0);
    const int second = quil_allocate("DD1", "DSNAME=MY.LIB,VOL=SER=TAVIX1,DISP=(OLD)", 0);
    ASSERT_GE(first, 0);
    ASSERT_GT(second, first);
    quil_dcb dcb;
    ASSERT_EQ(quil_get_dcb("DD1", 0, &dcb), 0);
    EXPECT_STREQ(dcb.recfm, "VB");
    EXPECT_EQ(quil_get_dcb("DD1", 1, &dcb), VEXA_ERR_BAD_REQUEST);
    EXPECT_EQ(quil_unallocate(second, 0, 0), 0);
    ASSERT_EQ(quil_get_dcb("DD1", 0, &dcb), 0);
    EXPECT_STREQ(dcb.recfm, "FB");
    EXPECT_EQ(quil_allocate("DD2", "DSNAME=MY.KSDS,VOL=SER=TAVIX1,DISP=(OLD)", 0), second);
    char dsorg[8];
    ASSERT_EQ(quil_nvsm_info(second, dsorg, 0), 0);
    EXPECT_STREQ(dsorg, "VS");
    EXPECT_EQ(quil_unallocate(first, 0, 0), 0);
    EXPECT_EQ(quil_unallocate(second, 0, 0), 0);
}

} // namespace
