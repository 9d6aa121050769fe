// The syntax node base
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>

#include "assembler/AST/ASMNode.h"

using namespace tavix;
using namespace tavix::assembler;

static_assert(std::has_virtual_destructor_v<ASMNode>, "a node is destroyed through its base");
static_assert(std::is_copy_constructible_v<ASMNode>);

namespace {

// Set by the destructor of DerivedNode. It lives outside the node so that it can still be read
// once the node is gone.
bool derivedDestroyed = false;

class DerivedNode : public ASMNode {
public:
    explicit DerivedNode(const ASMNode* parent) : ASMNode(parent) {}
    ~DerivedNode() override { derivedDestroyed = true; }
};

} // namespace

TEST(ASMNode, DefaultIsEmpty) {
    const ASMNode n;
    EXPECT_EQ(n.getFileName(), "");
    EXPECT_EQ(n.getLineNo(), 0u);
    EXPECT_EQ(n.getCharPos(), 0u);
    EXPECT_EQ(n.getLength(), 0u);
    EXPECT_EQ(n.getLocation(), "line 0:");
}

TEST(ASMNode, StoresTheFourValues) {
    const ASMNode n("prog.asmi", 7, 16, 5);
    EXPECT_EQ(n.getFileName(), "prog.asmi");
    EXPECT_EQ(n.getLineNo(), 7u);
    EXPECT_EQ(n.getCharPos(), 16u);
    EXPECT_EQ(n.getLength(), 5u);
    EXPECT_EQ(n.getLocation(), "line 7:");
}

// A child takes line, column and length from its parent but has an empty file name, so whoever
// needs the file must ask the parent.
TEST(ASMNode, FromParentCopiesLocationButNotFileName) {
    const ASMNode parent("prog.asmi", 12, 5, 3);
    const ASMNode child(&parent);
    EXPECT_EQ(child.getLineNo(), 12u);
    EXPECT_EQ(child.getCharPos(), 5u);
    EXPECT_EQ(child.getLength(), 3u);
    EXPECT_EQ(child.getFileName(), "");
    EXPECT_EQ(child.getLocation(), "line 12:");
}

// A null parent is allowed and gives the same values as the default constructor.
TEST(ASMNode, FromNullParentIsLineZero) {
    const ASMNode n(nullptr);
    EXPECT_EQ(n.getLineNo(), 0u);
    EXPECT_EQ(n.getCharPos(), 0u);
    EXPECT_EQ(n.getLength(), 0u);
    EXPECT_EQ(n.getFileName(), "");
    EXPECT_EQ(n.getLocation(), "line 0:");
}

TEST(ASMNode, CopyKeepsTheFileName) {
    const ASMNode original("a.asmi", 3, 4, 5);
    const ASMNode copy(original);
    EXPECT_EQ(copy.getFileName(), "a.asmi");
    EXPECT_EQ(copy.getLineNo(), 3u);
    EXPECT_EQ(copy.getCharPos(), 4u);
    EXPECT_EQ(copy.getLength(), 5u);
}

TEST(ASMNode, LargeLineNumbersPrintUnsigned) {
    // This is the largest 32-bit unsigned value; formatted as a signed int it would read -1.
    const ASMNode n("", 4294967295u, 0, 0);
    EXPECT_EQ(n.getLocation(), "line 4294967295:");
}

TEST(ASMNode, DerivedNodeFromParentAndDestroyedThroughBase) {
    const ASMNode parent("p", 9, 1, 2);
    // Cleared first, so that a node destroyed earlier, for instance when the tests are repeated in
    // one process, cannot satisfy the check.
    derivedDestroyed = false;
    {
        // The inner block ends the node's life through an ASMNode pointer before the flag is read.
        // Without a virtual destructor in the base the derived part would not be reliably
        // destroyed.
        std::unique_ptr<ASMNode> node = std::make_unique<DerivedNode>(&parent);
        EXPECT_EQ(node->getLineNo(), 9u);
        EXPECT_EQ(node->getFileName(), "");
    }
    EXPECT_TRUE(derivedDestroyed);
}
