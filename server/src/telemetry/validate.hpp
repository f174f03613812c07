#pragma once
// Validation of a telemetry batch: bounded in count and in every field, so a misbehaving page
// cannot fill the store.

#include <boost/json.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace merid::server::telemetry {

struct PerfEvent {
    std::string name;
    std::int64_t duration_ms = 0;
    std::string path;
    std::string metadata_json;
};

struct Limits {
    size_t max_events = 50;
    size_t max_name = 100;
    size_t max_path = 2048;
    size_t max_metadata_entries = 24;
    size_t max_metadata_key = 100;
    size_t max_metadata_text = 240;
    std::int64_t max_duration_ms = 24LL * 3600 * 1000;
};

// The events of a batch, or the reason it is refused.
struct Validated {
    std::vector<PerfEvent> events;
    std::optional<std::string> error;
};

Validated validate_batch(const boost::json::value& body, const Limits& limits = {});

}  // namespace merid::server::telemetry
