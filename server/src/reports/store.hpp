#pragma once
// All SQL of the reports: the records each report reads, always limited to the cases of the
// caller's scope, and the audit log of runs.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "auth/access.hpp"
#include "reports/report.hpp"
#include "store/database.hpp"

namespace merid::server::reports {

struct CaseFacts {
    std::int64_t id = 0;
    std::optional<std::string> caption, index_number, county, stage, status, accident_date;
    std::optional<std::string> defense_firm;  // as the case record holds it
    std::string updated_at;
};

// The filled cases of `scope` that pass the filters, by id.
std::vector<CaseFacts> report_cases(store::Connection& c, const auth::CaseScope& scope,
                                    const Filters& f);

struct Correction {
    std::string value;
    std::string at;
    std::optional<std::string> by;  // the person's name
};

// The latest correction of each field of each case of `scope`, keyed by case id and field.
std::map<std::pair<std::int64_t, std::string>, Correction> latest_corrections(
    store::Connection& c, const auth::CaseScope& scope);

struct Assignment {
    std::string name;
    std::string since;
};

// Each case's lead (the earliest assigned when there are several), for the cases of `scope`.
std::map<std::int64_t, Assignment> lead_attorneys(store::Connection& c,
                                                  const auth::CaseScope& scope);

// The distinct defense counsel firms of record of each case of `scope`, in the order entered.
std::map<std::int64_t, std::vector<std::string>> defense_counsel(store::Connection& c,
                                                                 const auth::CaseScope& scope);

struct ReviewDocument {
    std::int64_t id = 0;
    std::int64_t case_id = 0;
    std::optional<std::string> caption;
    std::string filename;
    std::optional<std::string> guessed_type;    // document_type, else the classifier's class
    std::optional<std::string> confirmed_type;  // a person's confirmation
    std::optional<std::string> reviewed_at;
    std::optional<double> confidence;
    std::optional<std::string> method;
    std::string operational_state;
    std::optional<std::string> review_reason;
    bool waiting_review = false;  // in the classification review queue
    std::string created_at;
};

// The operative documents of the cases of `scope` (and filters) that wait for a person: in the
// review queue, failed, or typed below `below` with no confirmed type; by case, then id.
std::vector<ReviewDocument> documents_needing_review(store::Connection& c,
                                                     const auth::CaseScope& scope, const Filters& f,
                                                     double below);

// A case with what the intelligence reports read of it: its record, its documents and its
// latest briefing, analysis, snapshot and open action items.
struct CaseIntel {
    std::int64_t id = 0;
    std::optional<std::string> caption, stage, court, ias_part, judge, next_appearance, trial_date;
    bool hot = false;
    std::string updated_at;
    std::int64_t live_documents = 0;
    std::int64_t documents_since_briefing = 0;  // live documents received after the briefing
    std::optional<std::string> last_intake, last_briefing;
    // The Labor Law analysis: by section ("240(1)", "241(6)", "200"), the evidence state it
    // found; nothing when the case has no analysis yet.
    std::optional<std::map<std::string, std::string>> section_states;
    std::optional<std::string> analysis_built_at;
    std::optional<std::string> snapshot_review_state, snapshot_stale_at, snapshot_at;
    std::int64_t open_action_items = 0;
};

// The filled cases of `scope` that pass the filters, by id.
std::vector<CaseIntel> intel_cases(store::Connection& c, const auth::CaseScope& scope,
                                   const Filters& f);

struct FactRow {
    std::int64_t case_id = 0;
    std::string key, value, normalized, filename, created_at;
    int page = 0;
    double confidence = 0;
    // Where it stands among the case's facts under its key.
    std::int64_t document_id = 0, char_start = 0, id = 0;
    bool from_policy = false;
};

// Per case and key, the fact that speaks for it.
using FactIndex = std::map<std::pair<std::int64_t, std::string>, FactRow>;

// Per case of `scope` and each of `keys`, the fact read from its live documents that wins: the
// case's policies before its other papers (a policy's own carrier, number and limits win over
// what a letter says of another policy), then the newest document, then the first place in it.
FactIndex facts_with_keys(store::Connection& c, const auth::CaseScope& scope,
                          const std::vector<std::string>& keys);

struct ActionItemRow {
    std::int64_t id = 0, case_id = 0;
    std::optional<std::string> caption;
    std::string action, deadline, status;
    std::optional<std::string> priority, rule_key, updated_at;
};

// The action items not completed of the cases of `scope` (and filters) with a deadline on or
// before `until` (YYYY-MM-DD), by deadline, then case, then id.
std::vector<ActionItemRow> action_items_due(store::Connection& c, const auth::CaseScope& scope,
                                            const Filters& f, const std::string& until);

// The person's name, else their e-mail; nothing for an unknown id.
std::optional<std::string> person_name(store::Connection& c, std::int64_t user_id);

struct RunRecord {
    std::string run_id, template_id;
    std::int64_t user_id = 0;
    std::string filters_json, status;
    std::int64_t row_count = 0;
    std::string result_sha256, generated_at;
};

// Appends a run to the audit log.
void record_run(store::Connection& c, const RunRecord& r);

}  // namespace merid::server::reports
