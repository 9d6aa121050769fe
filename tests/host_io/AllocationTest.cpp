// Dynamic allocation: an allocation joins the DD table under its DD name and
// its disposition is applied when it is released.
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "HostIoTest.h"
#include "host/DataSetRoot.h"
#include "host/Fenn.h"

namespace tavix::test {
namespace {

// Walks the allocation calls through their life: build a request, allocate it under a DD name,
// optionally bind the handle to a name with lorn_put, then dispose and unallocate. The helper
// value-initializes the request, so fields it does not set are zero, and snprintf keeps recfm
// within its array. The results are checked from three sides: the DD table, the catalog and the
// files on disk. Disposition and unallocation are separate steps, and the handle stays known
// between them.
fenn_request request(int status, int normal = DISP_TERM_KEEP, const char* recfm = "", int lrecl = 0) {
    fenn_request made{};
    made.disp.status = status;
    made.disp.normal = normal;
    made.disp.abnormal = DISP_TERM_KEEP;
    std::snprintf(made.dsattr.recfm, sizeof made.dsattr.recfm, "%s", recfm);
    made.dsattr.lrecl = lrecl;
    return made;
}

using Allocation = HostIoTest;

TEST_F(Allocation, NewAllocationIsOpenedWrittenAndDeletedAtDisposition) {
    const fenn_request made = request(DISP_STATUS_NEW, DISP_TERM_DELETE, "FB", 80);
    const int handle = fenn_allocate("DYNOUT", "PAY.DYN", &made, sizeof made);
    ASSERT_GE(handle, 0);
    ASSERT_EQ(lorn_put("DYNOUT", handle), 0);
    EXPECT_EQ(lorn_get("DYNOUT"), handle);
    const int fd = open("DYNOUT", VEXA_OPEN_SEQUENTIAL | VEXA_OPEN_OUTPUT);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, std::string(80, 'X')), 0);
    ASSERT_EQ(vexa_batch_close(fd, 0), 0);
    const auto entry = host::processCatalog().find("PAY.DYN");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->recfm, "FB");
    // The path is taken while the catalog still has the entry; after the disposition it could no
    // longer be looked up to check that the file is gone.
    const std::string data = host::dataSetPath(*entry);
    EXPECT_EQ(readFile(data), std::string(80, 'X'));

    // Rereading DD_ variables keeps the allocation.
    ASSERT_EQ(lorn_initialize(), 0);
    // DYNOUT has no DD_ variable in this test, so a reread that kept only the names in the
    // environment would lose it.
    ASSERT_EQ(lorn_get("DYNOUT"), handle);
    EXPECT_EQ(fenn_dispose(handle, 0, 2), 0);
    EXPECT_FALSE(host::processCatalog().find("PAY.DYN"));
    EXPECT_FALSE(std::filesystem::exists(data));
    // The disposition removed the data set but not the table entry, so this succeeds once. After
    // it, the name and the handle are both unknown and a repeated call gets VEXA_ERR_NO_DD.
    EXPECT_EQ(fenn_unallocate(handle, 0, 4), 0);
    EXPECT_EQ(lorn_get("DYNOUT"), VEXA_ERR_NO_DD);
    EXPECT_EQ(fenn_unallocate(handle, 0, 4), VEXA_ERR_NO_DD);
    EXPECT_EQ(fenn_dispose(handle, 0, 2), VEXA_ERR_NO_DD);
}

TEST_F(Allocation, RefusalsLeaveTheTableAsItWas) {
    define("PAY.OLD", "PS", "FB", 80);
    setDd("TAKEN", "DUMMY");
    const fenn_request shr = request(DISP_STATUS_SHR);
    const fenn_request fresh = request(DISP_STATUS_NEW, DISP_TERM_KEEP, "FB", 80);
    const fenn_request odd = request(9);
    EXPECT_EQ(fenn_allocate("TAKEN", "PAY.OLD", &shr, sizeof shr), VEXA_ERR_EXISTS);
    EXPECT_EQ(fenn_allocate("BAD NAME", "PAY.OLD", &shr, sizeof shr), VEXA_ERR_INVALID_NAME);
    EXPECT_EQ(fenn_allocate("DD1", "PAY..OLD", &shr, sizeof shr), VEXA_ERR_INVALID_NAME);
    EXPECT_EQ(fenn_allocate("DD1", "PAY.OLD(1X)", &shr, sizeof shr), VEXA_ERR_INVALID_NAME);
    // DD1 is free, so VEXA_ERR_EXISTS here is about the data set: PAY.OLD is already defined and
    // the request asks for a new one. For TAKEN above, the DD name itself is in use.
    EXPECT_EQ(fenn_allocate("DD1", "PAY.OLD", &fresh, sizeof fresh), VEXA_ERR_EXISTS);
    EXPECT_EQ(fenn_allocate("DD1", "PAY.OLD", &odd, sizeof odd), VEXA_ERR_BAD_REQUEST);
    // The size passed is one byte less than the structure, which is refused before DD1 is entered.
    EXPECT_EQ(fenn_allocate("DD1", "PAY.OLD", &shr, sizeof shr - 1), VEXA_ERR_BAD_REQUEST);
    // The five refused attempts above all used DD1, so one lookup shows that none left an entry
    // behind.
    EXPECT_EQ(lorn_get("DD1"), VEXA_ERR_NO_DD);
    EXPECT_EQ(lorn_put("DD1", 999), VEXA_ERR_NO_DD);
}

TEST_F(Allocation, MemberDeleteRemovesOnlyTheMemberAndPutCanRename) {
    const std::string folder = define("PAY.LIB", "PO", "FB", 80);
    std::filesystem::create_directories(folder);
    { std::ofstream(folder + "/KEEP") << "k"; }
    { std::ofstream(folder + "/GONE") << "g"; }
    const fenn_request old = request(DISP_STATUS_OLD, DISP_TERM_DELETE);
    const int handle = fenn_allocate("TEMP", "PAY.LIB(GONE)", &old, sizeof old);
    ASSERT_GE(handle, 0);
    // Putting the handle under a second name moves it: TEMP is no longer found and RENAMED gives
    // the same handle.
    ASSERT_EQ(lorn_put("RENAMED", handle), 0);
    EXPECT_EQ(lorn_get("TEMP"), VEXA_ERR_NO_DD);
    ASSERT_EQ(lorn_get("RENAMED"), handle);
    EXPECT_EQ(fenn_dispose(handle, 0, 2), 0);
    EXPECT_TRUE(std::filesystem::exists(folder + "/KEEP"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/GONE"));
    EXPECT_TRUE(host::processCatalog().find("PAY.LIB"));
    EXPECT_EQ(fenn_unallocate(handle, 0, 4), 0);
}

// The library's folder put elsewhere and another member's link out of the root put in its place
// after the allocation: the member of that name outside is left alone and the delete is refused.
TEST_F(Allocation, MemberDeleteNeverRemovesThroughALinkPutForTheLibrary) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to make a link of another member";
    TempDir outside;
    const std::filesystem::path home = outside.path();
    { std::ofstream(home / "GONE") << "keep"; }
    const std::string folder = define("PAY.LIB", "PO", "FB", 80);
    std::filesystem::create_directories(folder);
    { std::ofstream(folder + "/GONE") << "g"; }
    const fenn_request old = request(DISP_STATUS_OLD, DISP_TERM_DELETE);
    const int handle = fenn_allocate("TEMP", "PAY.LIB(GONE)", &old, sizeof old);
    ASSERT_GE(handle, 0);
    std::filesystem::rename(folder, folder + ".moved");
    std::filesystem::create_symlink(home, folder);
    // lchown changes the owner of the link itself, not of the folder it points to.
    ASSERT_EQ(::lchown(folder.c_str(), 1, 1), 0);
    EXPECT_EQ(fenn_dispose(handle, 0, 2), VEXA_ERR_IO);
    EXPECT_EQ(readFile(home / "GONE"), "keep");
    EXPECT_TRUE(std::filesystem::exists(folder + ".moved/GONE"));
    // A refused delete does not use up the handle, which can still be released.
    EXPECT_EQ(fenn_unallocate(handle, 0, 4), 0);
}

} // namespace
} // namespace tavix::test
