#pragma once
// Test support: checks run on seeds drawn one after another, each failure
// naming its seed, the seeds that failed listed at the end.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace velmarp::test {

// Runs `check` on each seed, its failures naming it, and lists at the end the
// seeds that failed.
inline void CheckEachSeed(const std::vector<unsigned>& seeds, const std::function<void(unsigned)>& check) {
    const auto failures = [] { return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count(); };
    std::vector<unsigned> failed;
    for (unsigned seed : seeds) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const int before = failures();
        check(seed);
        if (failures() > before) failed.push_back(seed);
    }
    std::string list;
    for (unsigned seed : failed) list += " " + std::to_string(seed);
    EXPECT_TRUE(failed.empty()) << failed.size() << " seeds failed:" << list;
}

}  // namespace velmarp::test
