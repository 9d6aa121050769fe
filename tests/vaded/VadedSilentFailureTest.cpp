// A failed preprocessing is never an empty success: without a record of its
// own it gets one, and the error document shows it.
#include <gtest/gtest.h>

#include "preprocessor/Resource/CopybookMacroInformationPool.h"
#include "preprocessor/Resource/ErrorInformationPool.h"
#include "support/TempDir.h"
#include "tools/vaded/VadedProgram.h"
#include "vaded/Codegen/ErrorXmlEmitVisitor.h"
#include "vaded/AST/Source.h"

namespace vadedtest {
namespace {

using tavix::preprocessor::CopybookMacroInformation;
using tavix::preprocessor::CopybookMacroInformationPool;
using tavix::preprocessor::ErrorInformation;
using tavix::preprocessor::ErrorInformationPool;

// The first part checks when a record is added, the second that such a record travels from the
// pool into the written document.
TEST(VadedSilentFailure, OnlyAFailureWithoutRecordGetsOne)
{
    // `added` is both the expected return value and whether the error list must grow by one.
    struct FailureCase {
        const char* what;
        int result;
        bool errorRecord;
        bool missingMember;
        bool added;
    };
    // Only the negative result is a failure; 1 is the regular end of a parse-only run. With -1 a
    // record is added only if neither an error nor a missing member is on file, since either of
    // them already explains the failure.
    const FailureCase cases[] = {
        {"success", 0, false, false, false},
        {"parse only", 1, false, false, false},
        {"failure without record", -1, false, false, true},
        {"failure with an error record", -1, true, false, false},
        {"failure with a missing member", -1, false, true, false},
    };
    ErrorInformationPool* errors = ErrorInformationPool::GetInstance();
    CopybookMacroInformationPool* members = CopybookMacroInformationPool::GetInstance();
    for (const FailureCase& c : cases) {
        // A record left from the row before would count as an explanation and hide the failure
        // without record.
        errors->reset();
        members->reset();
        if (c.errorRecord) {
            errors->AddErrorInformation(ErrorInformation("bad", 1006, "p.asm", 1, 1, 1, 1));
        }
        if (c.missingMember) {
            members->AddMissingCopybookMacroInformation(
                CopybookMacroInformation(CopybookMacroInformation::MACRO, "M", "p.asm", "", 1004, "", 1, 0, 1, 0));
        }
        // The list already holds one record in the row with an error record, so growth is measured
        // against this size and not against zero.
        const std::size_t before = errors->GetErrorInformationList().size();
        EXPECT_EQ(tavix_vaded::recordSilentFailure(c.result, "p.asm"), c.added) << c.what;
        EXPECT_EQ(errors->GetErrorInformationList().size(), before + (c.added ? 1 : 0)) << c.what;
    }

    tavix::test::TempDir dir;
    const std::string output = (dir.path() / "p.xml").string();
    tavix_vaded::Source source;
    source.SetInputFileName("p.asm");
    // Empties the pools again, so that the record added next is the only one the document can
    // show.
    errors->reset();
    members->reset();
    ASSERT_TRUE(tavix_vaded::recordSilentFailure(-1, "p.asm"));
    tavix_vaded::ErrorXmlEmitVisitor writer;
    // The writer receives just the source and the path; the error itself comes out of the shared
    // pool.
    ASSERT_TRUE(writer.EmitXML(&source, output));
    EXPECT_NE(dir.read("p.xml").find("<ERROR_TYPE CODE=\"-1\" ST_LINE=\"0\" END_LINE=\"0\" FROM=\"p.asm\">"),
              std::string::npos)
        << dir.read("p.xml");
    EXPECT_NE(dir.read("p.xml").find("<MSG STRING=\"preprocessing failed\"/>"), std::string::npos);
    errors->reset();
}

} // namespace
} // namespace vadedtest
