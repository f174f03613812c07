#pragma once
// The gateway's tools, in one table like the routes: each names the roles and key scopes that
// may call it. Every tool only reads, and reaches cases through auth/access for the key's owner.

#include <boost/json.hpp>
#include <string>
#include <vector>

#include "app/services.hpp"
#include "http/message.hpp"
#include "store/database.hpp"

namespace merid::server::agents {

// Arguments a tool cannot work with: a JSON-RPC -32602.
struct InvalidArguments {
    std::string message;
};

struct ToolContext {
    app::Services& services;
    store::Connection& conn;
    const http::Principal& who;
};

struct Tool {
    std::string name;
    unsigned roles = 0;               // http::Role bits
    std::vector<std::string> scopes;  // all needed
    boost::json::object input_schema;
    // The tool's answer; a record the caller may not see fails NotFound as an Error.
    boost::json::object (*run)(ToolContext& ctx, const boost::json::object& args) = nullptr;
};

// Every tool, in the order of data/agent-gateway.json (whose names they must match).
const std::vector<Tool>& tools();

bool may_call(const Tool& t, const std::string& role, const std::vector<std::string>& scopes);

}  // namespace merid::server::agents
