#pragma once
// A question to the assistant as the interface sends it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace merid::server::chat {

struct ChatRequest {
    std::string query;
    std::string scope = "cross_portfolio";   // or "within_case"
    std::string model = "fast";              // the asker's choice; the configured provider decides
    std::string response_mode = "targeted";  // or "full"
    std::vector<std::string> armed_silos;
    std::optional<std::int64_t> case_id;
    std::string conversation_id;  // empty: a new conversation
    std::vector<std::int64_t> document_ids;
};

// Reads and checks the request body (400/422 with the reason).
ChatRequest parse_chat_request(std::string_view body);

}  // namespace merid::server::chat
