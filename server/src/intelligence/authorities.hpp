#pragma once
// The reviewed legal authorities shipped with the service (data/legal-authorities.json): the
// only law a snapshot may cite, each with its official-source binding.

#include <boost/json.hpp>
#include <string>

namespace merid::server::intelligence {

// The catalogue's entry for a key as a snapshot's source index holds it; null when unknown.
boost::json::value authority_entry(const std::string& selection_key);
// The catalogue's version (its review date).
std::string authorities_version();

}  // namespace merid::server::intelligence
