#pragma once
// Who works a case, and the insurance that covers it, as the case page reads them.

#include <boost/json.hpp>
#include <cstdint>
#include <optional>
#include <string>

namespace merid::server::cases {

struct Assignment {
    std::int64_t user_id = 0;  // sent as text
    std::string role;          // assigned | lead | case_admin
    std::string full_name;
    std::string email;
    std::optional<std::string> color;  // null when the person chose none
};
void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const Assignment& a);

// Every member present; absent values are null.
struct Coverage {
    std::int64_t id = 0;
    std::optional<std::string> coverage_basis;
    std::optional<std::string> coverage_status;
    std::optional<std::string> carrier;
    std::optional<std::string> policy_number;
    std::optional<std::string> policy_start;
    std::optional<std::string> policy_end;
    std::optional<std::int64_t> per_occurrence_limit;
    std::optional<std::int64_t> aggregate_limit;
    std::optional<std::int64_t> deductible;
};
void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const Coverage& c);

}  // namespace merid::server::cases
