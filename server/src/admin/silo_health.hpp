#pragma once
// The live health probe of the assistant's silos: each active silo's lookup is run as the
// assistant runs it, against the local passage index, with a question of its own material.

#include <boost/json.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "app/services.hpp"
#include "http/router.hpp"

namespace merid::server::admin {

struct SiloProbe {
    std::string slug;
    std::string connector;  // what serves the silo's lookups
    bool ok = false;        // its index answered the probe question with a passage
    std::int64_t documents = 0, passages = 0, latency_ms = 0;
    std::string warning;  // empty when none
};

// `detail` {documents, passages, latency_ms}; `warning` null when none.
void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const SiloProbe& p);

// Probes every active silo; inactive ones are skipped.
std::vector<SiloProbe> probe_silos(store::Connection& c);

void register_silo_health_routes(http::Router& r, app::Services& s);

}  // namespace merid::server::admin
