#pragma once
// The records of access management: firms with their live counts, and the result of a grant
// save.

#include <boost/json.hpp>
#include <cstdint>
#include <string>

namespace merid::server::admin {

struct Firm {
    std::int64_t id = 0;
    std::string name;
    std::int64_t member_count = 0;  // active accounts of the firm
    std::int64_t case_count = 0;    // cases granted to the firm
    bool is_active = true;
};
void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const Firm& f);

// How a full-replace grant save changed the set.
struct GrantChange {
    std::int64_t added = 0;
    std::int64_t removed = 0;
};
void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const GrantChange& g);

}  // namespace merid::server::admin
