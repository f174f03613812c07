#pragma once
// The reads behind the full case record. Callers check case access first.

#include <cstdint>
#include <optional>
#include <vector>

#include "cases/detail_types.hpp"
#include "store/database.hpp"

namespace merid::server::cases {

// The case's own columns (identity, status fields, treating providers from its details);
// nothing when there is no such case. The list members are left empty.
std::optional<CaseDetail> read_case_fields(store::Connection& c, std::int64_t case_id);

// How many documents carry intelligence, and when processing last completed for one of them.
DocumentIntelligence document_intelligence(store::Connection& c, std::int64_t case_id);

// The most recent briefing, if any.
std::optional<CaseBriefing> latest_briefing(store::Connection& c, std::int64_t case_id);

// Action items, dated ones first by deadline.
std::vector<ActionItem> action_items_of(store::Connection& c, std::int64_t case_id);

// Counsel of record, in the order they were entered.
std::vector<Counsel> counsel_of(store::Connection& c, std::int64_t case_id);

// The 50 most recent field corrections, newest first, with the corrector's name.
std::vector<CorrectionEntry> corrections_of(store::Connection& c, std::int64_t case_id);

}  // namespace merid::server::cases
