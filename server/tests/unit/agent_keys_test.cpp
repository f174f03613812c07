// The one pattern for labels of keys that automated test runs leave behind.

#include <gtest/gtest.h>

#include "agents/keys.hpp"

namespace {

using merid::server::agents::looks_like_test_label;

TEST(AgentKeyLabels, TestRunLabelsAreToldFromPeoplesLabels) {
    struct Case {
        const char* label;
        bool test_like;
    };
    const Case cases[] = {
        {"e2e key 41", true},
        {"E2E-attorney", true},
        {"test", true},
        {"Test run 7", true},
        {"test-ci", true},
        {"testing: docket", true},
        {"ci_smoke 2", true},
        {"CI#812", true},
        {"smoke/nightly", true},
        {"Playwright run 12", true},
        {"vitest.key", true},
        {"  test key", true},
        {"test3", true},
        {"Testimony review agent", false},
        {"Contest review", false},
        {"Circuit agent", false},
        {"My local agent", false},
        {"Eleanor's test laptop", false},
        {"Intake agent (test)", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(looks_like_test_label(c.label), c.test_like) << '"' << c.label << '"';
    }
}

}  // namespace
