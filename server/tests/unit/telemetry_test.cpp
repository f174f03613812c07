/*
 * Checks which telemetry batches validate_batch accepts and what it keeps of them. Each body is
 * parsed as JSON first, and a batch counts as accepted when the result has no error. The size
 * limits are tested on both sides: 50 and 51 events, 24 and 25 metadata entries, 240 and 241
 * characters.
 */
#include <gtest/gtest.h>

#include "telemetry/validate.hpp"

using merid::server::telemetry::validate_batch;
namespace json = boost::json;

namespace {

// Builds an object with numbered keys: 2 gives {"k0":0,"k1":1}. The keys must differ, since equal
// ones would not count as separate entries once parsed.
std::string meta_with(int entries) {
    std::string m = "{";
    for (int i = 0; i < entries; ++i)
        m += (i ? "," : "") + ("\"k" + std::to_string(i) + "\":" + std::to_string(i));
    return m + "}";
}

// Builds a batch of n equal, valid events, so only their number can get it refused.
std::string events(int n) {
    std::string list;
    for (int i = 0; i < n; ++i)
        list += std::string(i ? "," : "") + R"({"name":"cases.list","duration_ms":1})";
    return "{\"events\":[" + list + "]}";
}

TEST(TelemetryBatch, AcceptsOrRefusesByItsBounds) {
    const std::string long_text(241, 'x');
    const std::string max_text(240, 'x');
    const std::vector<std::tuple<const char*, std::string, bool>> cases = {
        {"one event",
         R"({"events":[{"name":"route.paint","duration_ms":12,"path":"/cases?x=1","metadata":{"a":null,"b":true,"c":1.5,"d":"t"}}]})",
         true},
        {"fractional duration is rounded", R"({"events":[{"name":"a.b","duration_ms":12.6}]})",
         true},
        {"24 metadata entries",
         R"({"events":[{"name":"a","duration_ms":0,"metadata":)" + meta_with(24) + "}]}", true},
        {"240-character text",
         R"({"events":[{"name":"a","duration_ms":0,"metadata":{"v":")" + max_text + "\"}}]}", true},
        {"50 events", events(50), true},
        {"not an object", "[]", false},
        {"no events", "{}", false},
        {"empty list", R"({"events":[]})", false},
        {"51 events", events(51), false},
        {"missing name", R"({"events":[{"duration_ms":1}]})", false},
        {"name with spaces", R"({"events":[{"name":"a b","duration_ms":1}]})", false},
        {"negative duration", R"({"events":[{"name":"a","duration_ms":-1}]})", false},
        {"duration as text", R"({"events":[{"name":"a","duration_ms":"5"}]})", false},
        {"25 metadata entries",
         R"({"events":[{"name":"a","duration_ms":0,"metadata":)" + meta_with(25) + "}]}", false},
        {"241-character text",
         R"({"events":[{"name":"a","duration_ms":0,"metadata":{"v":")" + long_text + "\"}}]}",
         false},
        {"nested metadata", R"({"events":[{"name":"a","duration_ms":0,"metadata":{"v":{"x":1}}}]})",
         false},
        {"metadata as list", R"({"events":[{"name":"a","duration_ms":0,"metadata":[1]}]})", false},
    };
    for (const auto& [name, body, ok] : cases) {
        auto r = validate_batch(json::parse(body));
        // A failing case prints its name and the validator's own message, if there is one.
        EXPECT_EQ(!r.error.has_value(), ok) << name << (r.error ? ": " + *r.error : "");
    }
    auto r = validate_batch(json::parse(R"({"events":[{"name":"a.b","duration_ms":12.6}]})"));
    ASSERT_EQ(r.events.size(), 1u);
    // 12.6 becomes 13, which tells rounding from cutting off the fraction.
    EXPECT_EQ(r.events[0].duration_ms, 13);
    // An event without metadata gets an empty object, so the field still holds valid JSON.
    EXPECT_EQ(r.events[0].metadata_json, "{}");
}

}  // namespace
