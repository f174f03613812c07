#include "bridge/link_rule.hpp"

#include <gtest/gtest.h>

namespace merid::host {
namespace {

TEST(LinkRule, OnlyBlankTargetsToWebMailAndPhoneLeaveTheWebView) {
    struct Case {
        const char* target;
        const char* href;
        bool external;
    };
    const Case cases[] = {
        {"_blank", "https://www.nycourts.gov/", true},
        {"_blank", "http://example.com/a?b=c", true},
        {"_blank", "mailto:counsel@example.com", true},
        {"_blank", "tel:+12125550100", true},
        {"", "https://www.nycourts.gov/", false},
        {"_self", "https://www.nycourts.gov/", false},
        {"_BLANK", "https://www.nycourts.gov/", false},
        {"_blank", "merid://app/cases/12", false},
        {"_blank", "file:///etc/passwd", false},
        {"_blank", "javascript:alert(1)", false},
        {"_blank", "ftp://example.com/", false},
        {"_blank", "HTTPS://example.com/", false},
        {"_blank", "https://", false},
        {"_blank", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_external_link(c.target, c.href), c.external) << c.target << " " << c.href;
    }
}

}  // namespace
}  // namespace merid::host
