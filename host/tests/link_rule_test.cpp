/*
 * Tables for two decisions about addresses. The first takes a link's target and href and says
 * whether the link is external; the second takes the app's origin, the address's origin and the
 * address itself, and chooses between staying, handing over to the system and refusing. Both work
 * on plain strings, so no web view is needed.
 */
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

TEST(LinkRule, TheWindowStaysOnTheAppAndSendsOtherAddressesToTheSystem) {
    struct Case {
        const char* app_origin;
        const char* url_origin;
        const char* url;
        Navigation expected;
    };
    const Case cases[] = {
        {"merid://app", "merid://app", "merid://app/cases/12", Navigation::Stay},
        {"merid://app", "", "blob:merid://app/5f0c-4e1a", Navigation::Stay},
        {"merid://app", "https://www.nycourts.gov", "https://www.nycourts.gov/",
         Navigation::OpenInSystem},
        {"merid://app", "http://example.com", "http://example.com/a?b=c", Navigation::OpenInSystem},
        {"merid://app", "", "mailto:counsel@example.com", Navigation::OpenInSystem},
        {"merid://app", "merid://evil", "merid://evil/", Navigation::Refuse},
        {"merid://app", "", "blob:merid://application/5f0c", Navigation::Refuse},
        {"merid://app", "", "blob:https://example.com/5f0c", Navigation::Refuse},
        {"merid://app", "", "file:///etc/passwd", Navigation::Refuse},
        {"merid://app", "", "javascript:alert(1)", Navigation::Refuse},
        {"merid://app", "", "data:text/html,<p>hi</p>", Navigation::Refuse},
        {"http://localhost:5173", "http://localhost:5173", "http://localhost:5173/cases",
         Navigation::Stay},
        {"http://localhost:5173", "http://localhost:5174", "http://localhost:5174/",
         Navigation::OpenInSystem},
        {"", "https://example.com", "https://example.com/", Navigation::Stay},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(main_frame_navigation(c.app_origin, c.url_origin, c.url), c.expected) << c.url;
    }
}

}  // namespace
}  // namespace merid::host
