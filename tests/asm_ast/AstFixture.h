#pragma once
// Frees the pooled nodes and the run's module after every test.
#include <gtest/gtest.h>

#include "assembler/AST/NodePool.h"
#include "assembler/AST/TopLevel.h"

class AstTest : public testing::Test {
protected:
    void TearDown() override {
        tavix::assembler::TopLevel::getTopLevelInstance("")->releaseProgramInstance();
        tavix::assembler::NodePool::release();
    }
};
