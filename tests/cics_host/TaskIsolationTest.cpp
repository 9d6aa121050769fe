// Transactions run one after the other in one process, as a transaction
// monitor runs them: a run finds nothing the one before it left.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "CicsStep.h"
#include "tools/cicstx/Transaction.h"
#include "vm/TavixVM.h"

namespace tavix::test {
namespace {

TEST(TaskIsolation, NextRunFindsNoBrowseHeldRecordOrQueueLeftBehind) {
    const CicsStep step({"CICSLFT", "CICSHLD", "CICSCLN"});
    const std::string records = step.dir().write("records.txt", "0001FIRST RECORD\n0002SECOND RECORD\n");
    ASSERT_TRUE(step.makeKsds("CICS.KSDS", 4, 40, records));
    setenv("STEPLIB", step.dir().path().c_str(), 1);
    setenv("TAVIX_DSROOT", (step.dir().path() / "root").c_str(), 1);
    setenv("DD_CICSKS", "DSN=CICS.KSDS", 1);
    unsetenv("TAVIX_LOG");

    // CICSLFT leaves a browse and a queue, CICSHLD a record held for update;
    // CICSCLN after each finds none of them.
    for (const auto& [leaving, returned] : {std::pair{"CICSLFT", "LEFT"}, std::pair{"CICSHLD", "HELD"}}) {
        SCOPED_TRACE(leaving);
        const cicstx::TransactionResult left = cicstx::runTransaction(leaving, "", "LEFT");
        ASSERT_EQ(left.status, cicstx::TransactionStatus::Ok) << left.message;
        EXPECT_EQ(left.commarea.value_or(""), returned);
        TAVIX_VM_CLEAR();
        const cicstx::TransactionResult clean = cicstx::runTransaction("CICSCLN", "", "CLEN");
        ASSERT_EQ(clean.status, cicstx::TransactionStatus::Ok) << clean.message;
        EXPECT_EQ(clean.commarea.value_or(""), "BIQ");
        TAVIX_VM_CLEAR();
    }
}

} // namespace
} // namespace tavix::test
