#pragma once
// The MCP gateway at /mcp: Streamable HTTP carrying JSON-RPC 2.0, answered with plain JSON.
// The bearer token is an agent key; each call acts as the key's owner with their live role and
// case access (an operator key as the portfolio-wide reader). Sessions opened at `initialize`
// are kept in the store and bound to the key that opened them.

#include "app/services.hpp"
#include "http/message.hpp"

namespace merid::server::agents {

inline constexpr const char* kGatewayPath = "/mcp";

http::Response handle_gateway(app::Services& s, http::Request& req);

}  // namespace merid::server::agents
