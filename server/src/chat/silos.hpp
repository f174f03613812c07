#pragma once
// Silos: structured lookups the assistant can be told to consult, each over one kind of
// material in the case file. A silo is active when this service can serve its lookups.

#include <boost/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace merid::server::chat {

struct Silo {
    std::string slug;
    std::string name;
    std::string description;
    bool active = false;
    std::set<std::string> document_types;  // the material it searches
};

// {slug, name, description, active}; the material it searches stays inside the service.
void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const Silo& s);

const std::vector<Silo>& silos();
const Silo* find_silo(const std::string& slug);

}  // namespace merid::server::chat
