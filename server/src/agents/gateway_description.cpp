/*
 * Parses the embedded JSON into the gateway's description on first use and hands out that same
 * object afterwards. Each key read here must be present with the expected type, otherwise at() or
 * the as_ accessors throw out of gateway_description().
 */
#include "agents/gateway_description.hpp"

#include <boost/json.hpp>

namespace merid::server::embedded {
extern const char* const kAgentGatewayJson;
}

namespace merid::server::agents {

namespace json = boost::json;

namespace {

std::string text_of(const json::object& o, const char* key) {
    return std::string(o.at(key).as_string());
}

GatewayDescription parse() {
    const auto root = json::parse(embedded::kAgentGatewayJson).as_object();
    GatewayDescription g;
    g.server_name = text_of(root, "server_name");
    g.server_title = text_of(root, "server_title");
    g.endpoint_path = text_of(root, "endpoint_path");
    g.transport = text_of(root, "transport");
    g.protocol = text_of(root, "protocol");
    // The order is kept, because `initialize` falls back to the first entry.
    for (const auto& v : root.at("protocol_versions").as_array()) {
        g.protocol_versions.emplace_back(v.as_string());
    }
    for (const auto& v : root.at("available_tools").as_array()) {
        const auto& t = v.as_object();
        g.tools.push_back({text_of(t, "name"), text_of(t, "title"), text_of(t, "description")});
    }
    return g;
}

}  // namespace

const GatewayDescription& gateway_description() {
    // A local static is initialised once even under concurrent first calls; if parse() throws, the
    // next call tries again.
    static const GatewayDescription g = parse();
    return g;
}

}  // namespace merid::server::agents
