#pragma once
// One question answered: the scope resolved against what the asker may see, passages
// retrieved, the answer written and streamed as events, the turn stored.

#include <boost/json.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/services.hpp"
#include "chat/provider.hpp"
#include "http/message.hpp"

namespace merid::server::chat {

struct ChatRequest {
    std::string query;
    std::string scope = "cross_portfolio";  // or "within_case"
    std::string model = "fast";
    std::string response_mode = "targeted";  // or "full"
    std::vector<std::string> armed_silos;
    std::optional<std::int64_t> case_id;
    std::string conversation_id;
    std::vector<std::int64_t> document_ids;
};

// Reads and checks the request body (400/422 with the reason).
ChatRequest parse_chat_request(std::string_view body);

struct ResolvedScope {
    std::string response_scope;  // within_case | selected_documents | cross_portfolio
    std::optional<std::int64_t> case_id;
    std::set<std::int64_t> effective;  // documents the answer may draw on
    std::vector<std::int64_t> scoped;  // the documents the asker selected, as given
    std::int64_t rejected_count = 0;   // selected documents outside the case
    std::int64_t non_operative_count = 0;
    std::vector<std::int64_t> empty_text;
};

// Fails with 404 for a case or conversation the asker may not see.
ResolvedScope resolve_scope(store::Connection& c, const http::Principal& who, const ChatRequest& r);

class EventSink {
public:
    virtual ~EventSink() = default;
    // False once the asker has gone; the work stops.
    virtual bool emit(const std::string& event, const boost::json::object& data) = 0;
};

struct AnswerOptions {
    int token_pace_ms = 12;  // pause between streamed pieces of the local writer
    // Makes the provider for a configured endpoint (tests and tools may swap the adapter).
    std::function<std::unique_ptr<ModelProvider>(const ProviderEndpoint&)> provider_factory;
};

void answer_question(app::Services& s, const http::Principal& who, const ChatRequest& r,
                     const ResolvedScope& scope, EventSink& sink, const AnswerOptions& options);

}  // namespace merid::server::chat
