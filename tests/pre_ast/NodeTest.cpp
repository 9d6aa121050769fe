// Source positions: location texts and copies.

#include <gtest/gtest.h>

#include "AstTestSupport.h"

using namespace tavix::preprocessor;

namespace tavix::test {
namespace {

// Checks how a Node's position is printed and copied. One table compares the two location texts;
// the other tests copy positions through constructors, getNode, clone and setNode, and make sure
// that a later change to the source node does not reach an expression built from it.
struct LocCase {
    Node node;
    std::string locString;
    std::string locDebug;
};

TEST(AstNodeTest, LocationTexts) {
    // getLocDebug keeps what follows the last slash, so src/PROG1.asm gives PROG1.asm and /a/b/
    // gives an empty name. The row with 4294967295 shows that positions are printed as unsigned
    // numbers.
    const LocCase cases[] = {
        {Node("src/PROG1.asm", 12, 1, 12, 5), "(12.1-12.5)", "[PROG1.asm:12]"},
        {Node("PROG", 7, 10, 7, 15), "(7.10-7.15)", "[PROG:7]"},
        {Node(), "(0.0-0.0)", "[empty:0]"},
        {Node("/a/b/", 3, 2, 4, 1), "(3.2-4.1)", "[:3]"},
        {Node("x/y/MEMBER", 4294967295u, 4294967295u, 1, 0), "(4294967295.4294967295-1.0)", "[MEMBER:4294967295]"},
    };
    for (const LocCase& c : cases) {
        EXPECT_EQ(c.node.getLocString(), c.locString) << c.node.getFileName();
        EXPECT_EQ(c.node.getLocDebug(), c.locDebug) << c.node.getFileName();
    }
}

TEST(AstNodeTest, CopiesTakePositionOnly) {
    Node original("A.asm", 5, 6, 7, 8);
    Node copy(&original);
    Node* fresh = original.getNode();
    Node* cloned = original.clone();
    Node target;
    target.setNode(&original);
    for (const Node* n : {static_cast<const Node*>(&copy), static_cast<const Node*>(fresh),
                          static_cast<const Node*>(cloned), static_cast<const Node*>(&target)}) {
        EXPECT_EQ(n->getFileName(), "A.asm");
        EXPECT_EQ(n->getLocString(), "(5.6-7.8)");
    }
    // getNode and clone both produce new objects, so neither result may alias the original or the
    // other.
    EXPECT_NE(fresh, &original);
    EXPECT_NE(fresh, cloned);
    EXPECT_EQ(Node().getFileName(), "empty");
}

// Copying a Word keeps its text as well as the position.
TEST(AstNodeTest, WordKeepsTextAndPosition) {
    Node at("W.asm", 2, 3, 2, 9);
    Word word(&at, "MVC");
    Word copy(&word);
    EXPECT_EQ(copy.getWordData(), "MVC");
    EXPECT_EQ(copy.getLocString(), "(2.3-2.9)");
    EXPECT_EQ(copy.getFileName(), "W.asm");
}

TEST(AstNodeTest, ExpressionsCopyTheGivenPosition) {
    Node at("E.asm", 9, 4, 9, 8);
    LitExpression lit(&at, LIT_TYPE_NUMERIC, "12");
    at.setNode(pos(1));  // the caller keeps its node; changing it does not move the expression
    EXPECT_EQ(lit.getLocString(), "(9.4-9.8)");
    EXPECT_EQ(lit.getFileName(), "E.asm");
}

} // namespace
} // namespace tavix::test
