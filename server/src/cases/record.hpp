#pragma once
// A case as the portfolio lists it. Text fields nothing has filled are left out of the JSON, not
// sent as null; `is_priority` appears only once a person has decided it.

#include <boost/json.hpp>
#include <cstdint>
#include <optional>
#include <string>

namespace merid::server::cases {

// The fields every case record starts with.
struct CaseIdentity {
    std::int64_t id = 0;
    std::optional<std::string> case_caption;
    std::optional<std::string> claimant_name;
    std::optional<std::string> nyscef_index_number;
    std::optional<std::string> court;
    std::optional<std::string> county;
    std::optional<std::string> operating_entity;
    std::optional<std::string> accident_date;
    std::optional<bool> is_priority;  // nothing until a person has decided
};

// Writes the identity members first into a case record.
void put_identity(boost::json::object& o, const CaseIdentity& c);

struct CaseListRecord {
    CaseIdentity identity;
    std::optional<std::int64_t> last_docket_count;
    std::optional<std::string> defense_firm;
    std::optional<std::string> case_status;
    std::optional<std::string> case_stage;
    std::int64_t doc_count = 0;           // documents neither dismissed nor junk
    std::int64_t docket_entry_count = 0;  // rows in the case's docket mirror
};

void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const CaseListRecord& r);

// Whether documents arrived after the case's latest briefing.
struct SinceBriefing {
    std::optional<std::string> since;  // the latest briefing's time; nothing without one
    std::int64_t count = 0;            // documents received after it

    bool has_briefing() const { return since.has_value(); }
};

// `since` is null without a briefing.
void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const SinceBriefing& s);

}  // namespace merid::server::cases
