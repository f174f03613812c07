/*
 * Turns a firm and the result of a grant save into JSON objects through Boost.JSON's tag_invoke
 * hook, so json_reply can take either record as it is.
 */
#include "admin/access_records.hpp"

namespace merid::server::admin {

void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const Firm& f) {
    auto& o = jv.emplace_object();
    o["id"] = f.id;
    o["name"] = f.name;
    o["member_count"] = f.member_count;
    o["case_count"] = f.case_count;
    o["is_active"] = f.is_active;
}

void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const GrantChange& g) {
    auto& o = jv.emplace_object();
    o["added"] = g.added;
    o["removed"] = g.removed;
}

}  // namespace merid::server::admin
