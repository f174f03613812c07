#pragma once
// A person's correction of a document's date: a real calendar date, never in the future, on a
// document of the case named; the date then outranks any date that processing finds.

#include <boost/json.hpp>
#include <cstdint>
#include <optional>
#include <string>

#include "store/database.hpp"
#include "util/result.hpp"

namespace merid::server::documents {

struct DateChange {
    std::int64_t document_id = 0;
    std::int64_t case_id = 0;
    std::string document_date;
    std::optional<std::string> previous_date;
};

// The latest calendar date anywhere on earth now (UTC+14), so no caller's today is refused.
std::string latest_today();

// Why `date` cannot be a document date (not YYYY-MM-DD, not a real day, after `today`), else
// nothing.
std::optional<std::string> date_problem(const std::string& date, const std::string& today);

// Checks the date and that the document belongs to the case (both Invalid), then sets it as the
// person's date and records the change.
Result<DateChange> correct_date(store::Connection& c, std::int64_t case_id,
                                std::int64_t document_id, const std::string& date,
                                std::int64_t by_user);

void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const DateChange& d);

}  // namespace merid::server::documents
