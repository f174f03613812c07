#pragma once
// What the MCP gateway offers, read once from the embedded data/agent-gateway.json, the same
// file the settings page shows.

#include <string>
#include <vector>

namespace merid::server::agents {

struct ToolDescription {
    std::string name;
    std::string title;
    std::string description;
};

struct GatewayDescription {
    std::string server_name;
    std::string server_title;
    std::string endpoint_path;  // "/mcp"
    std::string transport;
    std::string protocol;
    std::vector<std::string> protocol_versions;  // newest first
    std::vector<ToolDescription> tools;
};

const GatewayDescription& gateway_description();

}  // namespace merid::server::agents
