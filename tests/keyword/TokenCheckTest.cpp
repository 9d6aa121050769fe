// The token kinds bison declares from OperationTokens.cmake equal TavixToken::Kind.
#include <gtest/gtest.h>

#include "TokenCheckParser.hh"
#include "assembler/ASTGenerator/TavixToken.h"

using tavix::TavixToken;
using Bison = tavix_token_check::TokenCheckParser::token;

#define TAVIX_TOKEN_SAME(NAME) \
    static_assert(static_cast<int>(Bison::NAME) == static_cast<int>(TavixToken::NAME), #NAME);
#define TAVIX_MACHINE_OP(NAME, IN_TABLE) TAVIX_TOKEN_SAME(NAME)
#define TAVIX_EXTENDED_OP(NAME, IN_TABLE) TAVIX_TOKEN_SAME(NAME)
#define TAVIX_ASSEMBLER_OP(NAME, IN_TABLE) TAVIX_TOKEN_SAME(NAME)
#include "common/AssemblerMnemonics.def"
#include "common/ExtendedMnemonics.def"
#include "common/MachineMnemonics.def"
#undef TAVIX_MACHINE_OP
#undef TAVIX_EXTENDED_OP
#undef TAVIX_ASSEMBLER_OP
TAVIX_TOKEN_SAME(TOK_EOF)
TAVIX_TOKEN_SAME(TVXDBGREG)
TAVIX_TOKEN_SAME(TVXDBGMEM)
TAVIX_TOKEN_SAME(NOT_FOUND)

// Scanner stub for the test grammar: the input LA, then end of input.
int yylex(tavix_token_check::TokenCheckParser::semantic_type* value) {
    static int calls = 0;
    value->tok = 0;
    return calls++ == 0 ? static_cast<int>(TavixToken::LA) : static_cast<int>(TavixToken::TOK_EOF);
}

TEST(OperationTokens, BisonDeclaresTheSameKinds) {
    EXPECT_EQ(static_cast<int>(Bison::LA), TavixToken::LA);
    EXPECT_EQ(static_cast<int>(Bison::TOK_EOF), 0);
    EXPECT_EQ(static_cast<int>(Bison::NOT_FOUND), 940);
    // a parser built on these declarations accepts a token kind the keyword table returns
    tavix_token_check::TokenCheckParser parser;
    EXPECT_EQ(parser.parse(), 0);
}
