// SystemMacro::setGlobalDataDecl on its own: the field each kind stores, and
// element numbers outside the declaration, which store nothing.
#include <gtest/gtest.h>

#include <string>

#include "preprocessor/AST/AST.h"
#include "preprocessor/AST/MCallInstruction.h"
#include "preprocessor/Resource/ErrorInformationPool.h"
#include "preprocessor/Resource/SystemMacro.h"

using namespace tavix::preprocessor;

namespace {

// The smallest concrete SystemMacro: the overrides do nothing, so a test sees only the effect of
// the global symbol calls it makes itself.
class Probe : public SystemMacro {
public:
    explicit Probe(MCallInstruction* call) : SystemMacro("PROBE", call) {}
    void resolveOperand() override {}
    void loadGBLVars() override {}
    void initLocalVars() override {}
    void createInstructions(Interpreter*) override {}
};

// The pool is one object shared by the whole process and may already hold records, so the tests
// compare this count before and after a call instead of expecting a fixed number.
size_t errorCount() {
    return ErrorInformationPool::GetInstance()->GetErrorInformationList().size();
}

class SetGlobal : public ::testing::Test {
protected:
    Node position{"X.asm", 7, 10, 7, 20};
    MacroParamList operands;
    MCallInstruction call{&position, "PROBE", nullptr, &operands};
    // Members are built in the order declared, and `call` takes the addresses of `position` and
    // `operands` as `probe` takes that of `call`. Keep each one after those it points to.
    Probe probe{&call};
};

TEST_F(SetGlobal, StoresTheFieldOfTheRequestedKind) {
    struct Case {
        DataDeclType kind;
        const char* value;
        // What the element holds after the row, not just what the row stores. All rows write the
        // same element, so a value carries over: "0" clears it, "1" sets it again, and the rows ""
        // and "Y" then show it left true.
        bool binary;
        int32_t arithmetic;
    };
    // Binary: "1..." true, "0..." false, anything else leaves the element.
    // Arithmetic: the leading signed decimal digits, none giving 0.
    const Case cases[] = {
        {DATA_DECL_B, "1X", true, 0},  {DATA_DECL_B, "0", false, 0},  {DATA_DECL_B, "1", true, 0},
        {DATA_DECL_B, "", true, 0},    {DATA_DECL_B, "Y", true, 0},   {DATA_DECL_A, "12AB", true, 12},
        {DATA_DECL_A, " -3", true, -3}, {DATA_DECL_A, "", true, 0},
    };
    // Declared binary once; the arithmetic rows then store through another kind, and the check
    // after the loop shows that the declared type stays binary.
    DataDecl* decl = probe.addGlobalDataDecl(DATA_DECL_B, "&PROBEKIND", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind == DATA_DECL_B ? "B " : "A ") + "'" + c.value + "'");
        EXPECT_EQ(probe.setGlobalDataDecl(c.kind, "&PROBEKIND", 1, c.value), decl);
        EXPECT_EQ(decl->loadData()->BData, c.binary);
        EXPECT_EQ(decl->loadData()->AData, c.arithmetic);
    }
    EXPECT_EQ(decl->getType(), DATA_DECL_B);
}

TEST_F(SetGlobal, DeclaresAnAbsentSymbolWithTheRequestedKind) {
    const size_t errors = errorCount();
    DataDecl* decl = probe.setGlobalDataDecl(DATA_DECL_C, "&PROBENEW", 1, "TEXT");
    ASSERT_NE(decl, nullptr);
    EXPECT_EQ(decl->getType(), DATA_DECL_C);
    EXPECT_EQ(decl->getStorageSize(), 1u);
    EXPECT_EQ(decl->loadData()->CData, "TEXT");
    EXPECT_EQ(errorCount(), errors);
}

TEST_F(SetGlobal, ElementBeyondTheDeclarationIsAnErrorNamingTheCallAndStoresNothing) {
    DataDecl* decl = probe.addGlobalDataDecl(DATA_DECL_C, "&PROBEDIM", 2);
    // Element numbers start at 1 here but at 0 in loadData, so element 2 is read back below as
    // loadData(1).
    probe.setGlobalDataDecl(DATA_DECL_C, "&PROBEDIM", 2, "KEPT");
    const size_t errors = errorCount();
    testing::internal::CaptureStderr();
    // The declaration is returned although nothing is stored, so the result alone does not tell a
    // caller that the store failed.
    EXPECT_EQ(probe.setGlobalDataDecl(DATA_DECL_C, "&PROBEDIM", 3, "LOST"), decl);
    const std::string err = testing::internal::GetCapturedStderr();
    // ASSERT, because back() on an empty list is undefined.
    ASSERT_EQ(errorCount(), errors + 1);
    const ErrorInformation& record = ErrorInformationPool::GetInstance()->GetErrorInformationList().back();
    EXPECT_EQ(record.GetErrorFilename(), "X.asm");
    EXPECT_EQ(record.GetBeginLineNum(), 7u);
    // rfind with position 0 matches only at the start, so this fixes the prefix and leaves the
    // wording after it free.
    EXPECT_EQ(err.rfind("X.asm:7: PROBE: ", 0), 0u) << err;
    EXPECT_EQ(decl->getStorageSize(), 2u);
    EXPECT_EQ(decl->loadData(1)->CData, "KEPT");
}

// Unlike an element past the end, element 0 yields a null result, and the message carries no file,
// line or macro name.
TEST_F(SetGlobal, ElementBelowOneIsAnErrorAndDeclaresNothing) {
    const size_t errors = errorCount();
    testing::internal::CaptureStderr();
    EXPECT_EQ(probe.setGlobalDataDecl(DATA_DECL_C, "&PROBEZERO", 0, "X"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "dim should be greater than 0\n");
    ASSERT_EQ(errorCount(), errors + 1);
    EXPECT_EQ(ErrorInformationPool::GetInstance()->GetErrorInformationList().back().GetErrorString(),
              "dim should be greater than 0");
    // The number is refused without leaving a declaration behind.
    EXPECT_EQ(probe.findGlobalDataDecl("&PROBEZERO"), nullptr);
}

} // namespace
