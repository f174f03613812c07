#pragma once
// A standing instruction for the assistant on one case.

#include <boost/json.hpp>
#include <cstdint>
#include <string>

namespace merid::server::chat {

struct Directive {
    std::int64_t id = 0;
    std::string directive_type;
    std::string priority;
    std::string title;
    std::string description;
};

void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const Directive& d);

}  // namespace merid::server::chat
