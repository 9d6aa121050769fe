// Pooled nodes: shared file names, many mixed nodes, release order.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "AstFixture.h"
#include "assembler/AST/Instruction.h"
#include "assembler/AST/NodeContainers.h"
#include "assembler/AST/NodePool.h"
#include "assembler/AST/Token.h"
#include "assembler/AST/Word.h"

using namespace tavix;
using namespace tavix::assembler;

namespace {

std::vector<int>& destroyed() {
    static std::vector<int> order;
    return order;
}

// Records its number when destroyed. Aligned to Align, never below its int member.
template <std::size_t Size, std::size_t Align>
struct alignas(Align) alignas(int) Tracked {
    explicit Tracked(int id) : id(id) { bytes.fill(static_cast<unsigned char>(id)); }
    ~Tracked() { destroyed().push_back(id); }
    int id;
    std::array<unsigned char, Size> bytes{};
};

template <class T>
bool alignedFor(const T* p) {
    return reinterpret_cast<std::uintptr_t>(p) % alignof(T) == 0;
}

class NodePoolTest : public AstTest {};

TEST_F(NodePoolTest, EqualFileNamesShareOneCopy) {
    auto* a = newNode<Token>(std::string("src/A.asmi"), 1, 2, 3, "LR");
    auto* b = newNode<Token>(std::string("src/A.asmi"), 4, 5, 6, "AR");
    auto* c = newNode<Token>(std::string("src/B.asmi"), 7, 8, 9, "SR");
    auto* d = newNode<Token>(std::string("src/A.asmi"), 1, 1, 1, "MR");
    EXPECT_EQ(a->getFileName(), "src/A.asmi");
    EXPECT_EQ(c->getFileName(), "src/B.asmi");
    EXPECT_EQ(&a->getFileName(), &b->getFileName());
    EXPECT_EQ(&a->getFileName(), &d->getFileName());
    EXPECT_NE(&a->getFileName(), &c->getFileName());

    // Nodes made from a parent have the shared empty name; a copy keeps its source's name.
    auto* fromParent = newNode<Word>(a, a);
    auto* plain = newNode<Token>(std::string("X"));
    auto* emptyNamed = newNode<Token>(std::string(), 1, 1, 1, "Y");
    EXPECT_EQ(fromParent->getFileName(), "");
    EXPECT_EQ(&fromParent->getFileName(), &plain->getFileName());
    EXPECT_EQ(&fromParent->getFileName(), &emptyNamed->getFileName());
    const Token copy(*c);
    EXPECT_EQ(&copy.getFileName(), &c->getFileName());
    EXPECT_EQ(copy.getLineNo(), 7u);

    // Names outlive the pool.
    const std::string* shared = &a->getFileName();
    NodePool::release();
    auto* again = newNode<Token>(std::string("src/A.asmi"), 1, 2, 3, "LR");
    EXPECT_EQ(&again->getFileName(), shared);
    EXPECT_EQ(*shared, "src/A.asmi");
}

TEST_F(NodePoolTest, ManyMixedNodesAreReleasedNewestFirst) {
    NodePool::release();
    destroyed().clear();
    std::vector<int> made;
    std::string longText(100, 'T');
    for (int i = 0; i < 30000; ++i) {
        switch (i % 6) {
        case 0: {
            auto* p = newNode<Tracked<1, 1>>(i);
            EXPECT_TRUE(alignedFor(p));
            break;
        }
        case 1: {
            auto* p = newNode<Tracked<40, 8>>(i);
            EXPECT_TRUE(alignedFor(p));
            break;
        }
        case 2: {
            auto* p = newNode<Tracked<24, 64>>(i); // over-aligned
            EXPECT_TRUE(alignedFor(p));
            break;
        }
        case 3:
            if (i % 300 == 3) {
                auto* p = newNode<Tracked<100000, 16>>(i); // oversize: an allocation of its own
                EXPECT_TRUE(alignedFor(p));
                EXPECT_EQ(p->bytes[99999], static_cast<unsigned char>(i));
            } else {
                auto* p = newNode<Tracked<200, 16>>(i);
                EXPECT_TRUE(alignedFor(p));
            }
            break;
        case 4:
            newNode<Token>(longText + std::to_string(i));
            newNode<OperandVec>(static_cast<std::size_t>(i % 7));
            continue;
        default: {
            auto* p = newNode<Tracked<3000, 16>>(i);
            EXPECT_TRUE(alignedFor(p));
            break;
        }
        }
        made.push_back(i);
    }
    EXPECT_EQ(NodePool::size(), 30000u + 5000u);
    NodePool::release();
    EXPECT_EQ(NodePool::size(), 0u);
    EXPECT_EQ(destroyed(), std::vector<int>(made.rbegin(), made.rend()));

    // The pool is usable again after a release.
    auto* token = newNode<Token>(std::string("f.asmi"), 2, 3, 4, "AFTER");
    EXPECT_EQ(token->getString(), "AFTER");
    EXPECT_EQ(NodePool::size(), 1u);
}

TEST_F(NodePoolTest, AdoptedObjectsAreReleasedInOrderWithCarvedOnes) {
    NodePool::release();
    destroyed().clear();
    newNode<Tracked<8, 8>>(1);
    NodePool::adopt(new Tracked<8, 8>(2));
    newNode<Tracked<8, 8>>(3);
    EXPECT_EQ(NodePool::size(), 3u);
    NodePool::release();
    EXPECT_EQ(destroyed(), (std::vector<int>{3, 2, 1}));
}

// A token's text may grow out of its inline room or shrink into it after the token was
// made; the pool still counts it once and frees its text on release (the leak checker of
// the sanitizer build sees any text left behind).
TEST_F(NodePoolTest, TokenTextsThatChangeSizeAreFreedOnRelease) {
    const std::string longText(40, 'L');
    struct Case {
        std::string first;
        std::string second;
    };
    const std::array<Case, 4> cases{{
        {"SHORT", "TINY"},
        {"SHORT", longText},
        {longText, "TINY"},
        {longText, longText + longText},
    }};
    for (const Case& c : cases) {
        NodePool::release();
        auto* token = newNode<Token>(c.first);
        token->setData(c.second);
        EXPECT_EQ(token->getString(), c.second);
        EXPECT_EQ(NodePool::size(), 1u);
        NodePool::release();
        EXPECT_EQ(NodePool::size(), 0u);
    }
}

} // namespace
