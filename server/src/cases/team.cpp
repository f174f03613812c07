/*
 * Turns a team member and an insurance coverage into JSON objects. Boost.JSON finds both overloads
 * by argument-dependent lookup when `value_from` meets one of these types, so they must stay in
 * the namespace of the types.
 */
#include "cases/team.hpp"

#include "util/json_fields.hpp"

namespace merid::server::cases {

using util::put_nullable;

void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const Assignment& a) {
    auto& o = jv.emplace_object();
    // Sent as text, unlike the coverage id below: user 42 becomes "42", coverage 42 stays a
    // number.
    o["user_id"] = std::to_string(a.user_id);
    o["role"] = a.role;
    o["full_name"] = a.full_name;
    o["email"] = a.email;
    put_nullable(o, "color", a.color);
}

void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const Coverage& c) {
    auto& o = jv.emplace_object();
    o["id"] = c.id;
    put_nullable(o, "coverage_basis", c.coverage_basis);
    put_nullable(o, "coverage_status", c.coverage_status);
    put_nullable(o, "carrier", c.carrier);
    put_nullable(o, "policy_number", c.policy_number);
    put_nullable(o, "policy_start", c.policy_start);
    put_nullable(o, "policy_end", c.policy_end);
    put_nullable(o, "per_occurrence_limit", c.per_occurrence_limit);
    put_nullable(o, "aggregate_limit", c.aggregate_limit);
    put_nullable(o, "deductible", c.deductible);
}

}  // namespace merid::server::cases
