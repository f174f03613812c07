// The one pattern for labels of keys that automated test runs leave behind.

#include <gtest/gtest.h>

#include <algorithm>

#include "agents/gateway_description.hpp"
#include "agents/keys.hpp"
#include "agents/tools.hpp"

namespace {

using merid::server::agents::looks_like_test_label;

// The labels expected to match open with a marker word, whatever its case and after any leading
// spaces, and the word ends at a digit, a separator or the end of the label: "test3" and "CI#812"
// match. "Testimony" and "Circuit" run on into another word, and "Eleanor's test laptop" has the
// marker further in, so they do not.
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

// The shared data file and the tool table name the same tools, each described, and only known
// roles and scopes guard them.
TEST(AgentGatewayTools, TheDataFileAndTheToolTableAgree) {
    const auto& described = merid::server::agents::gateway_description();
    // Called once on its own first, so that a throw while the table is built is reported as this
    // assertion.
    ASSERT_NO_THROW(merid::server::agents::tools());
    const auto& tools = merid::server::agents::tools();
    // The loop indexes both lists with one i, so the sizes must agree before it starts. Names are
    // compared by position, so the order has to agree too.
    ASSERT_EQ(tools.size(), described.tools.size());
    for (std::size_t i = 0; i < tools.size(); ++i) {
        EXPECT_EQ(tools[i].name, described.tools[i].name);
        EXPECT_FALSE(described.tools[i].description.empty()) << tools[i].name;
        EXPECT_NE(tools[i].roles, 0u) << tools[i].name;
        for (const auto& scope : tools[i].scopes) {
            // The operator's scopes serve as the full list here: a tool scope that operators lack
            // fails the test.
            const auto& all = merid::server::agents::scopes_for("operator");
            EXPECT_NE(std::find(all.begin(), all.end(), scope), all.end()) << scope;
        }
    }
    // The first entry is pinned to this version; the other one may stand anywhere in the list.
    EXPECT_EQ(described.protocol_versions.front(), "2025-06-18");
    EXPECT_NE(std::find(described.protocol_versions.begin(), described.protocol_versions.end(),
                        "2025-03-26"),
              described.protocol_versions.end());
}

}  // namespace
