// Which operand texts name a general register.
#include <gtest/gtest.h>

#include "preprocessor/ExecHandler/ExecCicsHandler.h"

using tavix::preprocessor::ExecCicsHandler;

TEST(CicsRegisterOperand, OnlyZeroToFifteen)
{
    for (const char* text : {"0", "1", "9", "10", "12", "15"}) {
        EXPECT_TRUE(ExecCicsHandler::isRegister(text)) << text;
    }
    // 16 lies just past the range, 01 has a leading zero, and " 1" shows that blanks are not
    // trimmed.
    for (const char* text : {"", "16", "19", "01", "R5", "A", "100", "-1", " 1"}) {
        EXPECT_FALSE(ExecCicsHandler::isRegister(text)) << text;
    }
}
