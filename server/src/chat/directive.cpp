/*
 * Turns a directive into a JSON object whose keys match the field names, with the id kept as a
 * number.
 */
#include "chat/directive.hpp"

namespace merid::server::chat {

namespace json = boost::json;

void tag_invoke(json::value_from_tag, json::value& jv, const Directive& d) {
    json::object o;
    o["id"] = d.id;
    o["directive_type"] = d.directive_type;
    o["priority"] = d.priority;
    o["title"] = d.title;
    o["description"] = d.description;
    jv = std::move(o);
}

}  // namespace merid::server::chat
