#pragma once
// The docket as the interface reads it: the mirror's state and its entries, each with where
// its acquisition stands and the document that holds it.

#include <boost/json.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace merid::server::docket {

struct DocketEntry {
    std::int64_t id = 0;
    std::int64_t case_id = 0;
    std::string provider_entry_id;
    std::optional<std::int64_t> docket_number;
    std::optional<std::string> document_filed_date, docket_entry_date;
    std::optional<std::string> document_name, document_description, entry_text;
    std::string entry_kind;  // document | event
    bool requires_order = false;
    std::optional<std::string> provider_document_id, provider_case_id;
    std::optional<std::string> source_case_number, source_caption;
    bool source_is_primary = true;
    std::optional<std::int64_t> linked_document_id;
    std::optional<std::string> link_origin;  // acquired | matched
    // The entry's latest acquisition, when it has one.
    std::optional<std::int64_t> acquisition_id;
    std::optional<std::string> acquisition_state;  // the workflow's status column
    std::optional<std::string> acquisition_progress, acquisition_error;

    // Derived from the members above.
    bool active() const;
    bool can_acquire() const;
    std::string acquisition_status() const;
    std::optional<std::string> queue_status() const;
    std::string strategic_priority() const;
    std::optional<std::int64_t> motion_sequence() const;
};

bool is_active_queue_status(const std::string& status);

// "high" for decisions, orders, dispositive motions, notes of issue, bills of particulars and
// transcripts; "standard" otherwise.
std::string priority_of_title(const std::string& title);
// The motion sequence named in a docket text ("Motion #002", "Mot. Seq. 3"), if any.
std::optional<std::int64_t> motion_sequence_in(const std::string& text);

void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const DocketEntry& e);

struct DocketView {
    std::int64_t case_id = 0;
    std::optional<std::string> nyscef_index_number;
    std::optional<std::string> last_synced_at;
    std::string provider_name;
    std::optional<std::string> refresh_status, refresh_error, refresh_progress;
    std::vector<DocketEntry> entries;
};

void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const DocketView& v);

}  // namespace merid::server::docket
