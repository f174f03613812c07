/*
 * Derives what the interface shows for a docket entry and writes entries and the whole docket as
 * JSON. Three facts drive the state: whether a document is linked, the status of the latest
 * acquisition, and whether the provider lists a document. A link takes precedence over the
 * acquisition's status. Priority and motion sequence are read from the entry's texts each time it
 * is serialized, so they are not stored. Boost.JSON finds the tag_invoke overloads through
 * value_from, and the docket's overload uses the entry's for each row.
 */
#include "docket/entry.hpp"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "util/json_fields.hpp"

namespace merid::server::docket {

namespace json = boost::json;
using util::put_nullable;

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return s;
}

// The spaces keep words of neighbouring fields apart, so a search cannot match across the join.
std::string all_text(const DocketEntry& e) {
    return e.document_name.value_or("") + " " + e.document_description.value_or("") + " " +
           e.entry_text.value_or("");
}

}  // namespace

// Must list every unfinished stage the acquisition job stores. A stage left out would still be
// shown as fetching, yet can_acquire() would allow a second acquisition beside it.
bool is_active_queue_status(const std::string& s) {
    return s == "queued" || s == "fetching_metadata" || s == "ordering" || s == "downloading" ||
           s == "storing" || s == "processing";
}

bool DocketEntry::active() const {
    return acquisition_state && is_active_queue_status(*acquisition_state);
}

// A failed or quota-blocked acquisition is not active, so such an entry can be requested again.
bool DocketEntry::can_acquire() const {
    return entry_kind == "document" && provider_document_id.has_value() &&
           !linked_document_id.has_value() && !active();
}

std::string DocketEntry::acquisition_status() const {
    // A link without a recorded origin counts as linked, not acquired.
    if (linked_document_id) return link_origin.value_or("") == "acquired" ? "acquired" : "linked";
    if (!acquisition_state) return can_acquire() ? "available" : "unavailable";
    const auto& s = *acquisition_state;
    if (s == "failed" || s == "quota_blocked") return s;
    if (s == "queued") return "queued";
    if (s == "acquired") return "available";  // acquired once, since unlinked
    // What remains are the stages between queued and finished, shown to the reader as one.
    return "fetching";
}

// Empty for a linked entry, and also for quota_blocked, which only acquisition_status() reports.
std::optional<std::string> DocketEntry::queue_status() const {
    if (linked_document_id || !acquisition_state) return std::nullopt;
    if (active() || *acquisition_state == "failed") return acquisition_state;
    return std::nullopt;
}

std::string priority_of_title(const std::string& title) {
    static const char* const high[] = {
        "decision", "order",         "summary judgment",    "motion to dismiss",
        "dismiss",  "note of issue", "bill of particulars", "transcript"};
    const auto t = lower(title);
    for (const char* word : high) {
        // Matches anywhere in the text, even inside a longer word: "dismiss" also catches
        // "dismissal".
        if (t.find(word) != std::string::npos) return "high";
    }
    return "standard";
}

std::string DocketEntry::strategic_priority() const {
    return priority_of_title(all_text(*this));
}

std::optional<std::int64_t> motion_sequence_in(const std::string& text) {
    // "motion", "mot." then any of "sequence"/"seq", "no", "#", then one to three digits.
    const auto t = lower(text);
    // Accepts the word only when no letter follows, so "mot" does not match the start of "motion",
    // while "seq3" still counts as "seq" before a digit. The position must not lie past the end of
    // the text, or compare() throws.
    auto word_at = [&](std::size_t i, std::string_view w) {
        return t.compare(i, w.size(), w) == 0 &&
               (i + w.size() >= t.size() ||
                !std::isalpha(static_cast<unsigned char>(t[i + w.size()])));
    };
    for (std::size_t i = 0; i < t.size(); ++i) {
        // Only the start of a word is tried, which keeps the "motion" in "promotion" from
        // matching.
        if (i > 0 && std::isalnum(static_cast<unsigned char>(t[i - 1]))) continue;
        std::size_t j;
        if (word_at(i, "motion")) {
            j = i + 6;
        } else if (word_at(i, "mot")) {
            j = i + 3;
        } else {
            continue;
        }
        // Skips separators and filler words in any order until a round moves nothing. In "mot.
        // seq. 3", j goes from 3 past ". " to 5, past "seq" to 8 and past ". " to 10, where the
        // digit stands.
        for (bool moved = true; moved && j < t.size();) {
            moved = false;
            while (j < t.size() && (t[j] == ' ' || t[j] == '.' || t[j] == '#')) {
                ++j;
                moved = true;
            }
            for (const std::string_view w : {"sequence", "seq", "no"}) {
                if (j < t.size() && word_at(j, w)) {
                    j += w.size();
                    moved = true;
                    break;
                }
            }
        }
        // Reads up to four digits so that a longer number can be recognised and turned down.
        // "Motion #002" gives 2, but "Motion 2023" is taken for no sequence, and the search goes
        // on with the next word.
        std::size_t k = j;
        while (k < t.size() && std::isdigit(static_cast<unsigned char>(t[k])) && k - j < 4) ++k;
        if (k > j && k - j <= 3) return std::stoll(t.substr(j, k - j));
    }
    return std::nullopt;
}

std::optional<std::int64_t> DocketEntry::motion_sequence() const {
    return motion_sequence_in(all_text(*this));
}

void tag_invoke(json::value_from_tag, json::value& jv, const DocketEntry& e) {
    auto& o = jv.emplace_object();
    o.reserve(28);
    o["id"] = e.id;
    o["case_id"] = e.case_id;
    put_nullable(o, "docket_number", e.docket_number);
    put_nullable(o, "document_filed_date", e.document_filed_date);
    put_nullable(o, "docket_entry_date", e.docket_entry_date);
    put_nullable(o, "document_name", e.document_name);
    put_nullable(o, "document_description", e.document_description);
    put_nullable(o, "entry_text", e.entry_text);
    o["entry_kind"] = e.entry_kind;
    o["can_acquire"] = e.can_acquire();
    o["requires_unicourt_order"] = e.requires_order;
    o["acquisition_mode"] = e.requires_order ? "order" : "download";
    o["acquisition_status"] = e.acquisition_status();
    put_nullable(o, "queue_status", e.queue_status());
    const bool failed = e.acquisition_state && (*e.acquisition_state == "failed" ||
                                                *e.acquisition_state == "quota_blocked");
    // The stored error is sent only while it explains the present state; once a document is
    // linked, an earlier failure no longer matters.
    put_nullable(o, "queue_error",
                 failed && !e.linked_document_id ? e.acquisition_error : std::nullopt);
    put_nullable(o, "queue_progress", e.active() ? e.acquisition_progress : std::nullopt);
    put_nullable(o, "queue_id", e.acquisition_id);
    put_nullable(o, "linked_document_id", e.linked_document_id);
    put_nullable(o, "source_case_number", e.source_case_number);
    put_nullable(o, "source_caption", e.source_caption);
    o["source_is_primary"] = e.source_is_primary;
    put_nullable(o, "unicourt_case_id", e.provider_case_id);
    put_nullable(o, "unicourt_document_id", e.provider_document_id);
    const auto priority = e.strategic_priority();
    o["strategic_priority"] = priority;
    o["is_high_value"] = priority == "high";
    put_nullable(o, "motion_sequence", e.motion_sequence());
}

void tag_invoke(json::value_from_tag, json::value& jv, const DocketView& v) {
    auto& o = jv.emplace_object();
    o["case_id"] = v.case_id;
    put_nullable(o, "nyscef_index_number", v.nyscef_index_number);
    put_nullable(o, "last_synced_at", v.last_synced_at);
    o["schema_ready"] = true;
    json::object provider;
    provider["name"] = v.provider_name;
    o["provider"] = std::move(provider);
    std::int64_t events = 0, documents = 0, acquired = 0, high = 0;
    json::array entries;
    entries.reserve(v.entries.size());
    for (const auto& e : v.entries) {
        // The summary counts are read from the finished row, so they agree with the fields sent.
        // Any kind other than "event" counts as a document, so the two counts add up to the total.
        // Documents that are merely linked are not counted as acquired.
        const auto& row = entries.emplace_back(json::value_from(e)).as_object();
        (e.entry_kind == "event" ? events : documents) += 1;
        if (row.at("acquisition_status") == "acquired") ++acquired;
        if (row.at("is_high_value").as_bool()) ++high;
    }
    json::object summary;
    summary["total"] = static_cast<std::int64_t>(v.entries.size());
    summary["events"] = events;
    summary["documents"] = documents;
    summary["acquired"] = acquired;
    summary["high_value"] = high;
    o["summary"] = std::move(summary);
    json::object refresh;
    // A docket without a refresh status gets null here, so the refresh object and its status key
    // are present either way.
    refresh["status"] = v.refresh_status ? json::value(*v.refresh_status) : json::value(nullptr);
    put_nullable(refresh, "error", v.refresh_error);
    put_nullable(refresh, "progress_message", v.refresh_progress);
    o["refresh"] = std::move(refresh);
    o["entries"] = std::move(entries);
}

}  // namespace merid::server::docket
