// AMODESW, DCBE and TIMEUSED calls through the real tavixpp: requests they do not
// serve print their line and generate no code, operands that cannot be bound fail
// the run naming the call, positional operands they do not use are ignored with a
// warning, and DCBE's name is an ordinary symbol of the open code.
#include <gtest/gtest.h>

#include <string>

#include "BuiltInRun.h"

namespace {

using pretest::Preprocessed;

// `call` as line 2 of a one-section source.
Preprocessed preprocessCall(const std::string& call) {
    return pretest::preprocess("TEST     CSECT\n" + call + "\n         END\n");
}

const std::string Empty = "TEST        CSECT\n            END       \n";

TEST(ServiceMacro, UnservedRequestsPrintTheirLineAndGenerateOnlyTheLabel) {
    const struct {
        const char* call;
        const char* out;
        std::string asmi;
    } cases[] = {
        {"SW       AMODESW SET,AMODE=31", "TAVIX: ONLY &ENV=ESA IS SUPPORTED IN AMODESW\n",
         "TEST        CSECT\nSW          DS        0H\n            END       \n"},
        {"         AMODESW QUERY,ENV=XA", "TAVIX: ONLY &SERVICE=SET IS SUPPORTED IN AMODESW\n", Empty},
        {"         AMODESW ENV=ESA", "TAVIX: ONLY &SERVICE=SET IS SUPPORTED IN AMODESW\n", Empty},
        {"T        TIMEUSED STORADR=A,LINKAGE=SYSTEM", "[MNOTE : ONLY &CPU=TOD IS SUPPORTED IN TIMEUSED MACRO]\n",
         Empty},
        {"         TIMEUSED LINKAGE=SYSTEM", "[MNOTE : ONLY &CPU=TOD IS SUPPORTED IN TIMEUSED MACRO]\n", Empty},
        {"T        TIMEUSED CPU=TOD", "[MNOTE : &STORADR IS NOT SET IN TIMEUSED MACRO]\n", Empty},
        {"         TIMEUSED CPU=TOD,STORADR=A", "[MNOTE : ONLY &LINKAGE=SYSTEM IS SUPPORTED IN TIMEUSED MACRO]\n",
         Empty},
        {"         TIMEUSED CPU=TOD,STORADR=A,LINKAGE=SVC",
         "[MNOTE : ONLY &LINKAGE=SYSTEM IS SUPPORTED IN TIMEUSED MACRO]\n", Empty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const Preprocessed run = preprocessCall(c.call);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.asmi, c.asmi);
    }
}

TEST(ServiceMacro, OperandsThatCannotBeBoundFailTheRunNamingTheCall) {
    const struct {
        const char* call;
        const char* message;
    } cases[] = {
        {"         AMODESW SET,AMODE=31,WR=(R3,R4),ENV=ESA", "A.asm:2: AMODESW: WR=(R3,R4) does not name one register"},
        {"         AMODESW SET,AMODE=(R2,R3),ENV=ESA", "A.asm:2: AMODESW: AMODE=(R2,R3) does not name one register"},
        {"         AMODESW SET,SAVE=((R4)),ENV=ESA", "A.asm:2: AMODESW: SAVE=((R4)) does not name one register"},
        {"         TIMEUSED STORADR=(R3,R4),LINKAGE=SYSTEM,CPU=TOD",
         "A.asm:2: TIMEUSED: STORADR=(R3,R4) does not name one register"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const Preprocessed run = preprocessCall(c.call);
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

// Positional operands a built-in does not use are ignored: the expansion is that of the
// call without them, and a warning names the call's file and line.
TEST(ServiceMacro, PositionalOperandsNotUsedAreIgnoredWithAWarning) {
    const struct {
        const char* call;
        const char* without; // the same call without the operands ignored
        const char* warning;
    } cases[] = {
        {"LVL      SPLEVEL 2", "LVL      SPLEVEL", "A.asm:2: warning: SPLEVEL: positional operand 2 ignored, SPLEVEL takes none"},
        {"BLK      DCBE  X,EODAD=E", "BLK      DCBE  EODAD=E",
         "A.asm:2: warning: DCBE: positional operand X ignored, DCBE takes none"},
        {"         SYSSTATE ARCH,OS", "         SYSSTATE",
         "A.asm:2: warning: SYSSTATE: positional operands ARCH,OS ignored, SYSSTATE takes none"},
        {"SW       AMODESW SET,MORE,AMODE=31,ENV=ESA", "SW       AMODESW SET,AMODE=31,ENV=ESA",
         "A.asm:2: warning: AMODESW: positional operand MORE ignored, AMODESW takes 1"},
        {"T        TIMEUSED T,STORADR=A,LINKAGE=SYSTEM,CPU=TOD", "T        TIMEUSED STORADR=A,LINKAGE=SYSTEM,CPU=TOD",
         "A.asm:2: warning: TIMEUSED: positional operand T ignored, TIMEUSED takes none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const Preprocessed run = preprocessCall(c.call);
        const Preprocessed plain = preprocessCall(c.without);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find(std::string(c.warning) + "\n"), std::string::npos) << run.err;
        EXPECT_EQ(plain.err.find("warning"), std::string::npos) << plain.err;
        EXPECT_EQ(run.asmi, plain.asmi);
        EXPECT_EQ(run.out, plain.out);
    }
}

TEST(ServiceMacro, DcbeNameHasTheTypeAndLengthOfItsFirstStatement) {
    const Preprocessed run = preprocessCall("BLK      DCBE\n"
                                            "&T       SETC  T'BLK\n"
                                            "&L       SETA  L'BLK\n"
                                            "         DC    C'&T&L'");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.asmi.find("DC        AL1(0)\n            DC        C'F4'\n"), std::string::npos) << run.asmi;
}

} // namespace
