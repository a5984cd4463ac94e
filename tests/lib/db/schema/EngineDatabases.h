#pragma once
// A test on one engine that may need several empty databases.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/DbTestSupport.h"

namespace velmarp::test {

class EngineDatabasesTest : public ::testing::TestWithParam<db::Engine> {
protected:
    // A new empty database on the engine under test; each call makes another.
    db::Connection* createDatabase() {
        databases_.push_back(std::make_unique<TestDatabase>(GetParam()));
        return &databases_.back()->connection();
    }

private:
    std::vector<std::unique_ptr<TestDatabase>> databases_;
};

}  // namespace velmarp::test
