#pragma once
// Silos: structured lookups the assistant can be told to consult, each over one kind of
// material in the case file. A silo is active when this service can serve its lookups.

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

const std::vector<Silo>& silos();
const Silo* find_silo(const std::string& slug);

}  // namespace merid::server::chat
