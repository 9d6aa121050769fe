// The information pools: records are copies, lists keep their order.
#include <gtest/gtest.h>

#include "preprocessor/Resource/CopybookMacroInformationPool.h"
#include "preprocessor/Resource/ErrorInformationPool.h"
#include "preprocessor/Resource/ExecInformationPool.h"

using namespace tavix;
using namespace tavix::preprocessor;

namespace {

// The pool is a single object shared by the process, so the test notes the size at the start and
// finds its two records at before and before + 1.
TEST(InformationPools, ErrorRecordsKeepTheirFields)
{
    ErrorInformationPool* pool = ErrorInformationPool::GetInstance();
    EXPECT_EQ(pool, ErrorInformationPool::GetInstance());
    const size_t before = pool->GetErrorInformationList().size();
    ErrorInformation record("bad token", 1000, "A.asm", 3, 5, 3, 9);
    record.SetKeyword("@@");
    pool->AddErrorInformation(record);
    // Changing the caller's record after adding it must not reach the stored one, which still has
    // to show "@@" below. That is what allows one record object to be reused.
    record.SetKeyword("changed");
    pool->AddErrorInformation(ErrorInformation("syntax", 1006, "", 0, 0, 0, 0));
    const auto& list = pool->GetErrorInformationList();
    ASSERT_EQ(list.size(), before + 2);
    // This reference into the list is taken after both records are in, as a growing container
    // could move its elements.
    const ErrorInformation& first = list[before];
    EXPECT_EQ(first.GetErrorString(), "bad token");
    EXPECT_EQ(first.GetKeyword(), "@@");
    EXPECT_EQ(first.GetErrorCode(), 1000);
    EXPECT_EQ(first.GetErrorFilename(), "A.asm");
    EXPECT_EQ(first.GetBeginLineNum(), 3u);
    EXPECT_EQ(first.GetBeginColNum(), 5u);
    EXPECT_EQ(first.GetEndLineNum(), 3u);
    EXPECT_EQ(first.GetEndColNum(), 9u);
    // The constructor takes no keyword, so a record for which none was set has an empty one.
    EXPECT_EQ(list[before + 1].GetKeyword(), "");
}

// Found and missing members are kept in separate lists. Each check takes the last element, which
// is the record just added, so entries left by other tests don't matter. The error code and the
// path must come back as they were stored.
TEST(InformationPools, CopybookAndMacroLists)
{
    CopybookMacroInformationPool* pool = CopybookMacroInformationPool::GetInstance();
    pool->AddMissingCopybookMacroInformation(CopybookMacroInformation(
        CopybookMacroInformation::COPYBOOK, "CPY", "_OPEN_CODE_", "", 1005, "A.asm", 4, 1, 4, 1));
    pool->AddCopybookMacroInformation(CopybookMacroInformation(CopybookMacroInformation::MACRO, "MAC", "OUTER",
                                                               "/lib/MAC", 0, "A.asm", 7, 2, 7, 2));
    const CopybookMacroInformation& missing = pool->GetMissingCopybookMacroList().back();
    EXPECT_EQ(missing.GetTypeString(), "COPYBOOK");
    EXPECT_EQ(missing.GetErrorCode(), 1005);
    EXPECT_EQ(missing.GetPath(), "");
    const CopybookMacroInformation& found = pool->GetCopybookMacroList().back();
    EXPECT_EQ(found.GetTypeString(), "MACRO");
    EXPECT_EQ(found.GetParentName(), "OUTER");
    // The value 7 matches no named type. GetTypeString must answer with an empty string for it
    // instead of picking one of the two names.
    const CopybookMacroInformation other(static_cast<CopybookMacroInformation::TYPE>(7), "X", "", "", 0, "", 0,
                                         0, 0, 0);
    EXPECT_EQ(other.GetTypeString(), "");
}

TEST(InformationPools, ExecRecordingSwitch)
{
    ExecInformationPool* pool = ExecInformationPool::GetInstance();
    // Expects recording to be off at the start. The switch belongs to the shared pool, so a test
    // that turns it on has to turn it off again, as this one does in its last line.
    EXPECT_FALSE(pool->isUsing());
    pool->setUsing(true);
    EXPECT_TRUE(pool->isUsing());
    pool->setUsing(false);
}

} // namespace
