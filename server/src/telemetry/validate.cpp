/*
 * Turns the parsed JSON of a telemetry request into typed events, or into one reason for refusing
 * it. Validation is all or nothing: events are collected in order, and the first bad field ends
 * the work and discards those already collected. Sizes are counted in bytes of UTF-8, not in
 * characters. Members with names the code does not look up are ignored.
 */
#include "telemetry/validate.hpp"

#include <cmath>

namespace merid::server::telemetry {

namespace json = boost::json;

namespace {

// Works byte by byte, so upper-case letters, spaces and the bytes of non-ASCII characters are
// refused: "page.load-1" passes, "Page load" does not.
bool valid_name(std::string_view n, size_t max) {
    if (n.empty() || n.size() > max) return false;
    for (char ch : n) {
        bool ok = (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '.' || ch == '_' ||
                  ch == '-';
        if (!ok) return false;
    }
    return true;
}

// Boost.JSON keeps a number as int64, uint64 or double depending on how it was written, so all
// three are brought to double before one range check.
std::optional<std::int64_t> read_duration(const json::value& v, std::int64_t max) {
    double d = 0;
    if (v.is_int64()) {
        d = static_cast<double>(v.as_int64());
    } else if (v.is_uint64()) {
        d = static_cast<double>(v.as_uint64());
    } else if (v.is_double()) {
        d = v.as_double();
    } else {
        return std::nullopt;
    }
    // The finite test is needed for NaN, which would slip through both comparisons. The range is
    // checked before rounding: with a maximum of 86,400,000, a value of 86,400,000.4 is refused,
    // and so is -0.4.
    if (!std::isfinite(d) || d < 0 || d > static_cast<double>(max)) return std::nullopt;
    // Rounds to the nearest millisecond, halves upwards: 12.5 is stored as 13 and 0.4 as 0.
    return static_cast<std::int64_t>(std::llround(d));
}

}  // namespace

Validated validate_batch(const json::value& body, const Limits& lim) {
    Validated out;
    // Clears the events gathered so far, so a result with an error never carries part of a batch.
    auto refuse = [&](std::string why) {
        out.events.clear();
        out.error = std::move(why);
        return out;
    };
    if (!body.is_object()) return refuse("The body must be an object with an 'events' list.");
    auto* events = body.as_object().if_contains("events");
    if (!events || !events->is_array()) return refuse("The body must hold an 'events' list.");
    const auto& list = events->as_array();
    if (list.empty()) return refuse("The 'events' list is empty.");
    if (list.size() > lim.max_events) return refuse("Too many events in one batch.");

    for (const auto& item : list) {
        if (!item.is_object()) return refuse("Every event must be an object.");
        const auto& e = item.as_object();
        PerfEvent ev;
        auto* name = e.if_contains("name");
        if (!name || !name->is_string() || !valid_name(name->as_string(), lim.max_name)) {
            return refuse("An event has a missing or invalid name.");
        }
        ev.name = std::string(name->as_string());
        auto* dur = e.if_contains("duration_ms");
        auto d = dur ? read_duration(*dur, lim.max_duration_ms) : std::nullopt;
        if (!d) return refuse("An event has a missing or invalid duration_ms.");
        ev.duration_ms = *d;
        // A missing path and a null path mean the same: the field stays empty.
        if (auto* path = e.if_contains("path"); path && !path->is_null()) {
            if (!path->is_string() || path->as_string().size() > lim.max_path) {
                return refuse("An event has an invalid path.");
            }
            ev.path = std::string(path->as_string());
        }
        json::object meta;
        if (auto* m = e.if_contains("metadata"); m && !m->is_null()) {
            if (!m->is_object()) return refuse("An event's metadata must be an object.");
            if (m->as_object().size() > lim.max_metadata_entries) {
                return refuse("An event's metadata has too many entries.");
            }
            for (const auto& [k, v] : m->as_object()) {
                if (k.size() > lim.max_metadata_key) return refuse("A metadata key is too long.");
                if (v.is_string()) {
                    if (v.as_string().size() > lim.max_metadata_text) {
                        return refuse("A metadata value is too long.");
                    }
                } else if (!(v.is_null() || v.is_bool() || v.is_number())) {
                    return refuse("Metadata values must be null, true/false, numbers or text.");
                }
                meta[k] = v;
            }
        }
        // Without metadata this stores "{}", so the column text is a JSON object in either case.
        ev.metadata_json = json::serialize(meta);
        out.events.push_back(std::move(ev));
    }
    return out;
}

}  // namespace merid::server::telemetry
