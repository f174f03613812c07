#pragma once
// The model-provider adapter: one interface for any provider that streams a chat completion.
// The adapter here speaks the chat-completions protocol (a JSON request with `stream: true`,
// answered with server-sent events whose `choices[0].delta.content` carries the text and whose
// last data line is `[DONE]`), which all four supported providers offer.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace merid::server::chat {

struct PromptMessage {
    std::string role;  // system | user | assistant
    std::string content;
};

struct ProviderError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ModelProvider {
public:
    virtual ~ModelProvider() = default;
    virtual const std::string& provider() const = 0;
    virtual const std::string& model() const = 0;
    // Streams the reply; `on_token` receives each piece and returns false to stop early.
    // Throws ProviderError when the provider refuses or fails.
    virtual void stream(const std::vector<PromptMessage>& messages, double temperature,
                        const std::function<bool(std::string_view)>& on_token) = 0;
};

struct ProviderEndpoint {
    std::string provider;  // anthropic | openai | gemini | xai
    std::string base_url;  // the address `/chat/completions` is appended to
    std::string model;
    std::string api_key;
};

std::unique_ptr<ModelProvider> make_chat_completions_provider(ProviderEndpoint endpoint);

// Reads the streamed body incrementally: bytes in, text pieces out. Lines may arrive split
// across reads; CR LF and LF line ends are both accepted.
class CompletionStreamReader {
public:
    // Calls `on_token` for each content piece completed by these bytes; returns false once the
    // stream has ended (`[DONE]`) or `on_token` asked to stop.
    bool feed(std::string_view bytes, const std::function<bool(std::string_view)>& on_token);
    bool finished() const { return finished_; }
    // An `error` object the provider sent inside the stream, if any.
    const std::string& error() const { return error_; }

private:
    bool line(std::string_view text, const std::function<bool(std::string_view)>& on_token);
    std::string pending_;
    bool finished_ = false;
    std::string error_;
};

}  // namespace merid::server::chat
