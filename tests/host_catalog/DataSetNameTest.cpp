// Names that may reach the file system or the catalog, and listing patterns.
#include <string>

#include <gtest/gtest.h>

#include "host/DataSetName.h"
#include "host/DataSetPattern.h"

namespace {

using namespace tavix::host;

struct NameCase {
    std::string name;
    bool dataSet, member, volser;
};

TEST(DataSetName, ValidationTable) {
    const NameCase cases[] = {
        {"A", true, true, true},
        {"MY.PS", true, false, false},
        {"my.ps", true, false, false},
        {"@#$-A.B", true, false, false},
        {"-X", true, true, false},
        {"ABCDEFGH", true, true, false},
        {"ABCDEF", true, true, true},
        {"123456", false, false, true},
        {"ABCDEFGHI", false, false, false},
        {"1A", false, false, true},
        {"A.1B", false, false, false},
        {"", false, false, false},
        {".A", false, false, false},
        {"A.", false, false, false},
        {"A..B", false, false, false},
        {"A/B", false, false, false},
        {"..", false, false, false},
        {"A B", false, false, false},
        {"A_B", false, false, false},
        {"A.B.C.D.E.F.G.H", true, false, false},
        {"A.B.C.D.E.F.G.H.I", false, false, false},
        {"ABCDEFGH.ABCDEFGH.ABCDEFGH.ABCDEFGH.ABCDEFG", true, false, false},   // 43
        {"ABCDEFGH.ABCDEFGH.ABCDEFGH.ABCDEFGH.ABCDEFGH", true, false, false},  // 44
        {"ABCDEFGH.ABCDEFGH.ABCDEFGH.ABCDEFGH.ABCDEFGH.A", false, false, false}, // 46
        {std::string("A\0B", 3), false, false, false},
        {"\xC3\x84", false, false, false},
        {"VOL-1", true, true, false},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE("name '" + c.name + "'");
        EXPECT_EQ(isValidDataSetName(c.name), c.dataSet);
        EXPECT_EQ(isValidMemberName(c.name), c.member);
        EXPECT_EQ(isValidDdName(c.name), c.member);
        EXPECT_EQ(isValidVolser(c.name), c.volser);
    }
}

TEST(DataSetName, UpperCaseTouchesOnlyLetters) {
    EXPECT_EQ(upperName("my.Lib-1$"), "MY.LIB-1$");
}

struct PatternCase {
    std::string pattern, name;
    bool matches;
};

TEST(DataSetPattern, MatchTable) {
    const PatternCase cases[] = {
        {"MY.PS", "MY.PS", true},
        {"MY.PS", "MY.PS2", false},
        {"MY.*", "MY.PS", true},
        {"MY.*", "MY.PS.X", false},
        {"MY.*", "MY", false},
        {"MY.P*", "MY.PS", true},
        {"MY.*S", "MY.PS", true},
        {"MY.*S", "MY.PO", false},
        {"M*.*", "MY.PS", true},
        {"MY.**", "MY", true},
        {"MY.**", "MY.A.B.C", true},
        {"MY.**", "MYX.A", false},
        {"**.LOAD", "A.B.LOAD", true},
        {"**.LOAD", "LOAD", true},
        {"**.LOAD", "A.LOADX", false},
        {"A.**.Z", "A.Z", true},
        {"A.**.Z", "A.B.C.Z", true},
        {"A.**.Z", "A.B.C", false},
        {"**", "ANY.NAME.AT.ALL", true},
    };
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(c.pattern + " against " + c.name);
        EXPECT_TRUE(isValidDataSetPattern(c.pattern));
        EXPECT_EQ(matchesDataSetPattern(c.pattern, c.name), c.matches);
    }
}

TEST(DataSetPattern, RefusesWhatNoNameCouldMatch) {
    for (const char* pattern : {"", "A..B", "A/B", "1*", "A.*'", "ABCDEFGHI*"}) {
        SCOPED_TRACE(pattern);
        EXPECT_FALSE(isValidDataSetPattern(pattern));
    }
}

} // namespace
