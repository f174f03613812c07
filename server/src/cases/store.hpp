#pragma once
// Case records as the portfolio reads them. Every read is limited to what the caller may see.

#include <boost/json.hpp>
#include <cstdint>
#include <optional>
#include <string>

#include "http/message.hpp"
#include "store/database.hpp"

namespace merid::server::cases {

namespace json = boost::json;

struct CaseListFilter {
    std::int64_t limit = 500;
    std::optional<std::string> search;      // every word must occur in the case's names
    std::optional<std::string> county;      // exact, ignoring case
    std::optional<std::string> case_stage;  // exact
    bool include_skeleton = false;          // cases opened from a bare submission, not yet filled
};

// The caller's cases, most recently changed first, as list records.
json::array list_cases(store::Connection& c, const http::Principal& who, const CaseListFilter& f);

// One list record, or nothing when the case does not exist or the caller may not see it.
std::optional<json::object> case_list_record(store::Connection& c, const http::Principal& who,
                                             std::int64_t case_id);

// Records a person's decision on whether the case is hot.
void set_priority(store::Connection& c, std::int64_t case_id, bool is_priority);

// The fields every case record starts with, from columns 0–9 in this order: id, case_caption,
// claimant_name, nyscef_index_number, court, county, operating_entity, accident_date,
// is_priority, priority_decided (`is_priority` only once decided).
void put_case_identity(json::object& o, const store::Statement& st);

// "%word%" for a LIKE … ESCAPE '\' match of the literal text.
std::string like_contains(std::string_view word);

}  // namespace merid::server::cases
