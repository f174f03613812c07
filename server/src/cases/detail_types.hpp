#pragma once
// The parts of the full case record the case page reads. Parts that nothing has produced yet
// (no briefing, no providers in the case details) are left out rather than invented.

#include <boost/json.hpp>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cases/record.hpp"
#include "documents/record.hpp"
#include "notes/note.hpp"

namespace merid::server::cases {

namespace json = boost::json;

// How many documents stand in each processing bucket.
struct CanonicalTruth {
    std::int64_t received_total = 0;
    std::map<std::string, std::int64_t> operational_buckets;  // every bucket, zero included
};
void tag_invoke(json::value_from_tag, json::value& jv, const CanonicalTruth& t);

// Documents with intelligence; the time members only once one was analysed.
struct DocumentIntelligence {
    std::int64_t count = 0;
    std::optional<std::string> last_analyzed_at;  // also sent as `updated_at`
};
void tag_invoke(json::value_from_tag, json::value& jv, const DocumentIntelligence& i);

struct CaseBriefing {
    std::string briefing_text;
    std::string generated_at;
    std::optional<std::string> executive_summary;  // left out when absent
    std::optional<std::string> case_summary;       // left out when absent
    // The citation records of the briefing's "[Doc #…]" mentions, each with the fact's quote and
    // source locator, so that a mention opens the document at its passage; left out when none.
    json::array citations;
};
void tag_invoke(json::value_from_tag, json::value& jv, const CaseBriefing& b);

struct ActionItem {
    std::int64_t id = 0;
    std::string action;
    std::optional<std::string> deadline;  // null when absent
    std::optional<std::string> priority;  // null when absent
    std::string status;
};
void tag_invoke(json::value_from_tag, json::value& jv, const ActionItem& a);

struct Counsel {
    std::string role;
    std::string counsel_firm_name;
};
void tag_invoke(json::value_from_tag, json::value& jv, const Counsel& c);

// A past correction in the case's history (every member present, null when absent).
struct CorrectionEntry {
    std::int64_t id = 0;
    std::string field;
    std::optional<std::string> old_value;
    std::optional<std::string> new_value;
    std::optional<std::int64_t> source_document_id;
    std::optional<std::string> source_note;
    std::string at;
    std::optional<std::string> corrected_by;  // the person's name
};
void tag_invoke(json::value_from_tag, json::value& jv, const CorrectionEntry& e);

// A correction just applied, as its writer gets it back (every member present, null when absent).
struct AppliedCorrection {
    std::int64_t id = 0;
    std::int64_t case_id = 0;
    std::string field;
    std::optional<std::string> old_value;
    std::string new_value;
    std::optional<std::int64_t> source_document_id;
    std::optional<std::string> source_note;
    std::string at;
};
void tag_invoke(json::value_from_tag, json::value& jv, const AppliedCorrection& a);

struct CaseDetail {
    CaseIdentity identity;
    std::optional<std::string> case_status;  // these text members are left out when absent
    std::optional<std::string> case_stage;
    std::optional<std::string> plaintiff_employer;
    std::optional<std::string> employer;
    std::optional<std::string> defense_firm;
    std::optional<std::string> assigned_judge;
    std::optional<std::string> ias_part;
    std::optional<std::string> next_appearance;
    std::optional<std::string> trial_date;
    std::optional<std::int64_t> last_docket_count;
    bool is_skeleton = false;
    std::string created_at;
    std::string updated_at;
    std::optional<json::value> treating_providers;     // as the case details hold them
    std::vector<documents::DocumentRecord> documents;  // newest first; `doc_count` is their number
    CanonicalTruth canonical_truth;
    DocumentIntelligence document_intelligence;
    std::optional<CaseBriefing> case_briefing;
    std::vector<ActionItem> action_items;
    std::vector<notes::Note> notes;
    std::vector<Counsel> current_counsel;
    std::vector<CorrectionEntry> field_corrections;
};
// Also writes `claim` (claimant_name, plaintiff_employer, employer, each left out when absent).
void tag_invoke(json::value_from_tag, json::value& jv, const CaseDetail& d);

}  // namespace merid::server::cases
