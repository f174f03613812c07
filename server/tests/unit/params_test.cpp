/*
 * Checks which texts pass as a version 4 UUID in the strict form accepted here, with each rejected
 * row but the empty one breaking a single rule.
 */
#include <gtest/gtest.h>

#include "http/params.hpp"

using merid::server::http::is_uuid_v4;

namespace {

TEST(Params, Uuid4AcceptsOnlyLowerCaseVersion4WithItsVariant) {
    struct Case {
        const char* text;
        bool ok;
    };
    // The third group must start with 4 and the fourth with 8, 9, a or b. The row with the
    // misplaced hyphen still has 36 characters, so a check of length alone would let it through.
    const Case cases[] = {
        {"3f6c1a2e-8b4d-4c1e-9a7f-2d5e8b1c4a90", true},
        {"3f6c1a2e-8b4d-4c1e-8a7f-2d5e8b1c4a90", true},
        {"3f6c1a2e-8b4d-4c1e-ba7f-2d5e8b1c4a90", true},
        {"3F6C1A2E-8B4D-4C1E-9A7F-2D5E8B1C4A90", false},   // upper case
        {"3f6c1a2e-8b4d-1c1e-9a7f-2d5e8b1c4a90", false},   // version 1
        {"3f6c1a2e-8b4d-4c1e-ca7f-2d5e8b1c4a90", false},   // another variant
        {"3f6c1a2e8b4d-4c1e-9a7f-2d5e8b1c4a90a", false},   // hyphen out of place
        {"3f6c1a2e-8b4d-4c1e-9a7f-2d5e8b1c4a9", false},    // short
        {"3f6c1a2e-8b4d-4c1e-9a7f-2d5e8b1c4a90 ", false},  // trailing space
        {"3f6c1a2g-8b4d-4c1e-9a7f-2d5e8b1c4a90", false},   // not hex
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_uuid_v4(c.text), c.ok) << c.text;
}

}  // namespace
