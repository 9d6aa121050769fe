// Macro operand values: sublist printing, subscripted access and clones.

#include <gtest/gtest.h>

#include "AstTestSupport.h"

using namespace tavix::preprocessor;

namespace tavix::test {
namespace {

// Checks macro operand values, which are either plain text or a list of further values. The
// helpers build nested values, and checkCases selects parts of them with subscript vectors,
// comparing both the printed text and the item count. Cloning is tested on nested lists, on an
// empty list and with the helper flag set.
MacroParamValue* plain(const std::string& text) { return new MacroParamValue(pos(), text); }
MacroParamValue* sublist(std::initializer_list<MacroParamValue*> items) {
    return new MacroParamValue(pos(), "", new MacroParamValueList(items));
}

DataVec subs(std::initializer_list<int32_t> numbers) {
    DataVec out;
    for (int32_t n : numbers) {
        Data d;
        d.AData = n;
        out.push_back(d);
    }
    return out;
}

struct SubscriptCase {
    std::vector<int32_t> subscripts;
    std::string text;
    size_t count;
};

// Text and count are taken with the same subscripts, and an out-of-range subscript must not be
// reported: it shows up as an empty text and count 0.
void checkCases(MacroParamValue* value, const std::vector<SubscriptCase>& cases) {
    for (const SubscriptCase& c : cases) {
        DataVec s;
        for (int32_t n : c.subscripts) {
            Data d;
            d.AData = n;
            s.push_back(d);
        }
        std::string where = "subscripts of size " + std::to_string(s.size()) +
                            (s.empty() ? "" : " first " + std::to_string(s[0].AData));
        ErrorCapture errors = captureErrors([&] {
            EXPECT_EQ(value->toString(s.cbegin(), s.cend()), c.text) << where;
            EXPECT_EQ(value->getValueListSize(s.cbegin(), s.cend()), c.count) << where;
        });
        EXPECT_TRUE(errors.records.empty());
    }
}

// Subscripts start at 1 and each goes one level down. On plain text, 1 stays on that text and
// other numbers give nothing. So {2,1,1} goes from (B,C) to B and stays on B, while {2,1,2} ends
// with an empty text. Numbers below 1 or past the end also give empty text, and the count is 0
// wherever the result is not a list.
TEST(AstMacroParamValueTest, NestedSublist) {
    // (A,(B,C),D)
    MacroParamValue* value = sublist({plain("A"), sublist({plain("B"), plain("C")}), plain("D")});
    EXPECT_EQ(value->toString(), "(A,(B,C),D)");
    checkCases(value, {
                          {{}, "(A,(B,C),D)", 3},
                          {{2}, "(B,C)", 2},
                          {{2, 1}, "B", 0},
                          {{4}, "", 0},
                          {{2, 1, 1}, "B", 0},
                          {{2, 1, 2}, "", 0},
                          {{1}, "A", 0},
                          {{5}, "", 0},
                          {{0}, "", 0},
                          {{-1}, "", 0},
                          {{3, 1}, "D", 0},
                          {{2, 3}, "", 0},
                      });
}

TEST(AstMacroParamValueTest, PlainValue) {
    MacroParamValue* value = plain("X");
    EXPECT_EQ(value->toString(), "X");
    checkCases(value, {
                          {{}, "X", 0},
                          {{1}, "X", 0},
                          {{1, 1}, "X", 0},
                          {{2}, "", 0},
                          {{1, 0}, "", 0},
                      });
}

TEST(AstMacroParamValueTest, EmptyItemsAndEmptySublist) {
    // (,A,) and () as the grammar builds them: empty texts as items.
    MacroParamValue* commas = sublist({plain(""), plain("A"), plain("")});
    EXPECT_EQ(commas->toString(), "(,A,)");
    MacroParamValue* parens = sublist({plain("")});
    EXPECT_EQ(parens->toString(), "()");
    // The brackets hold one item with empty text, which is why the size is 1 and not 0.
    EXPECT_EQ(parens->getValueListSize(), 1u);

    // A present but empty list prints as the value's own text and counts nothing.
    auto* hollow = new MacroParamValue(pos(), "TEXT", new MacroParamValueList());
    EXPECT_EQ(hollow->toString(), "TEXT");
    EXPECT_EQ(hollow->getValueListSize(), 0u);
    // The vector needs a name because both iterators must come from the same living object.
    DataVec one = subs({1});
    EXPECT_EQ(hollow->toString(one.cbegin(), one.cend()), "TEXT");
    // The clone does not keep an empty list: it holds null there, so code working on clones must
    // not assume a list.
    MacroParamValue* clone = hollow->getClone();
    EXPECT_EQ(clone->getValueList(), nullptr);
    EXPECT_EQ(clone->getValue(), "TEXT");
}

TEST(AstMacroParamValueTest, CloneIsDeepAndNotAHelper) {
    Node at("M.asm", 6, 2, 6, 9);
    auto* inner = new MacroParamValueList{plain("B"), plain("C")};
    auto* outer = new MacroParamValueList{plain("A"), new MacroParamValue(pos(), "", inner, true)};
    MacroParamValue value(&at, "", outer, true);
    MacroParamValue* clone = value.getClone();
    // The helper flag is cleared in the clone at both levels, although the outer and inner
    // originals have it set.
    EXPECT_FALSE(clone->getHelpParsing());
    EXPECT_TRUE(value.getHelpParsing());
    EXPECT_EQ(clone->toString(), "(A,(B,C))");
    EXPECT_EQ(clone->getLocString(), "(6.2-6.9)");
    EXPECT_EQ(clone->getFileName(), "M.asm");
    ASSERT_NE(clone->getValueList(), outer);
    MacroParamValue* clonedInner = (*clone->getValueList())[1];
    EXPECT_NE(clonedInner, (*outer)[1]);
    EXPECT_NE(clonedInner->getValueList(), inner);
    EXPECT_FALSE(clonedInner->getHelpParsing());
    // Changing the original's lists leaves the clone alone.
    inner->push_back(plain("Z"));
    EXPECT_EQ(value.toString(), "(A,(B,C,Z))");
    EXPECT_EQ(clone->toString(), "(A,(B,C))");
}

TEST(AstMacroParamValueTest, ParameterHoldsNameAndValue) {
    auto* keyword = new IdentVarExpression(pos(), "&K");
    MacroParameter param(pos(), keyword, sublist({plain("A")}));
    EXPECT_EQ(param.getParam()->getData(), "&K");
    EXPECT_EQ(param.getInitValue()->toString(), "(A)");
    // An operand can have neither name nor value: both pointers are then null, so readers have to
    // check them.
    MacroParameter positional(pos(), nullptr, nullptr);
    EXPECT_EQ(positional.getParam(), nullptr);
    EXPECT_EQ(positional.getInitValue(), nullptr);
}

} // namespace
} // namespace tavix::test
