/*
 * Sends a list of messages to a chat-completions endpoint and hands the reply on piece by piece.
 * Received bytes go through a CompletionStreamReader, which cuts them into lines and passes the
 * text in each to the caller's callback. A false from the callback travels back through the reader
 * to the transport. When the transfer is over, the HTTP status, an error sent inside the stream
 * and the completeness of the answer are checked in that order, and a failure of one is thrown as
 * ProviderError.
 */
#include "chat/provider.hpp"

#include <boost/json.hpp>

#include "net/outbound.hpp"

namespace merid::server::chat {

namespace json = boost::json;

bool CompletionStreamReader::feed(std::string_view bytes,
                                  const std::function<bool(std::string_view)>& on_token) {
    // Bytes that arrive after the end are ignored, so the callback is not called again once it has
    // asked to stop.
    if (finished_) return false;
    pending_.append(bytes);
    std::size_t start = 0;
    while (true) {
        const auto end = pending_.find('\n', start);
        if (end == std::string::npos) break;
        // This view points into pending_, so the buffer must stay unchanged until line() returns.
        // That is why finished lines are erased together after the loop and not one at a time.
        std::string_view text(pending_.data() + start, end - start);
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        start = end + 1;
        if (!line(text, on_token)) {
            // Reached on [DONE], on a provider error and on a stop by the callback. Whatever
            // follows in the buffer is dropped, even lines that came in the same read.
            finished_ = true;
            pending_.clear();
            return false;
        }
    }
    // Keeps only the unfinished tail. If a read ends in the middle of a JSON object, that part
    // waits here until a later read brings its line end.
    pending_.erase(0, start);
    return true;
}

// False ends the stream. True means carry on, and is also the answer for lines that hold no text,
// so an unexpected line is passed over and does not break the reply.
bool CompletionStreamReader::line(std::string_view text,
                                  const std::function<bool(std::string_view)>& on_token) {
    constexpr std::string_view prefix = "data:";
    if (text.substr(0, prefix.size()) != prefix) return true;  // event names, comments, blanks
    text.remove_prefix(prefix.size());
    if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (text == "[DONE]") return false;
    boost::system::error_code ec;
    auto value = json::parse(text, ec);
    // The error_code overload of parse does not throw on bad JSON; such a line is skipped.
    if (ec || !value.is_object()) return true;
    const auto& o = value.as_object();
    // The message is stored before ending, because finished() is true after an error as well;
    // stream() needs error() to tell the two ends apart.
    if (auto e = o.find("error"); e != o.end()) {
        const auto* msg =
            e->value().is_object() ? e->value().as_object().if_contains("message") : nullptr;
        error_ = msg && msg->is_string() ? std::string(msg->as_string())
                                         : "the provider reported an error";
        return false;
    }
    const auto* choices = o.if_contains("choices");
    if (!choices || !choices->is_array() || choices->as_array().empty()) return true;
    const auto& first = choices->as_array().front();
    if (!first.is_object()) return true;
    const auto* delta = first.as_object().if_contains("delta");
    if (!delta || !delta->is_object()) return true;
    const auto* content = delta->as_object().if_contains("content");
    // Chunks without text are normal in this protocol, for example a first delta that only names
    // the role.
    if (!content || !content->is_string() || content->as_string().empty()) return true;
    return on_token(std::string_view(content->as_string()));
}

namespace {

class ChatCompletionsProvider final : public ModelProvider {
public:
    explicit ChatCompletionsProvider(ProviderEndpoint e) : e_(std::move(e)) {}
    const std::string& provider() const override { return e_.provider; }
    const std::string& model() const override { return e_.model; }

    void stream(const std::vector<PromptMessage>& messages, double temperature,
                const std::function<bool(std::string_view)>& on_token) override {
        json::array msgs;
        for (const auto& m : messages) {
            json::object o;
            o["role"] = m.role;
            o["content"] = m.content;
            msgs.emplace_back(std::move(o));
        }
        json::object body;
        body["model"] = e_.model;
        body["messages"] = std::move(msgs);
        body["stream"] = true;
        body["temperature"] = temperature;
        body["max_tokens"] = 1200;

        net::OutboundRequest req;
        // With trailing slashes removed, a base ending in "/v1" and one ending in "/v1/" both give
        // "/v1/chat/completions".
        std::string base = e_.base_url;
        while (!base.empty() && base.back() == '/') base.pop_back();
        req.url = base + "/chat/completions";
        req.headers = {{"Authorization", "Bearer " + e_.api_key},
                       {"Content-Type", "application/json"},
                       {"Accept", "text/event-stream"}};
        req.body = json::serialize(body);

        CompletionStreamReader reader;
        bool stopped = false;
        net::OutboundResponse res;
        try {
            res = net::send_streaming(req, [&](std::string_view bytes) {
                if (reader.feed(bytes, [&](std::string_view piece) {
                        // Remembers that the caller ended the reply, so that a deliberate stop is
                        // not reported below as an incomplete answer.
                        if (!on_token(piece)) stopped = true;
                        return !stopped;
                    })) {
                    return true;
                }
                return false;
            });
        } catch (const net::OutboundError& e) {
            throw ProviderError(e_.provider + " could not be reached (" + e.what() + ")");
        }
        // Checked before the reader's state: a refused request has its explanation in error_body,
        // and the missing [DONE] would otherwise hide it.
        if (res.status < 200 || res.status >= 300) {
            // A refused key's message can quote part of the key; it is not passed on.
            const bool key_refused = res.status == 401 || res.status == 403;
            throw ProviderError(
                e_.provider + " answered " + std::to_string(res.status) + ": " +
                (key_refused ? std::string("the key was refused") : error_message(res.error_body)));
        }
        // An error can also come inside a stream that began with a success status. Pieces already
        // given to on_token are not taken back, so a caller may hold partial text when this
        // throws.
        if (!reader.error().empty()) throw ProviderError(e_.provider + ": " + reader.error());
        // Without [DONE] the text may have been cut off anywhere, so it is treated as a failure
        // even if pieces arrived.
        if (!stopped && !reader.finished()) {
            throw ProviderError(e_.provider + " ended the answer before it was complete");
        }
    }

private:
    // The provider's own error message, when its body says one; never the request.
    static std::string error_message(const std::string& body) {
        // A body that is not JSON, such as a gateway's HTML page, must not throw here; it falls
        // through to the fixed text at the end.
        boost::system::error_code ec;
        auto v = json::parse(body, ec);
        if (!ec && v.is_object()) {
            if (const auto* e = v.as_object().if_contains("error")) {
                if (e->is_object()) {
                    if (const auto* m = e->as_object().if_contains("message");
                        m && m->is_string()) {
                        // The usual form is {"error": {"message": "..."}}; a plain string under
                        // "error" is accepted below. Either is cut to 300 bytes to keep a long
                        // body out of the exception text.
                        return std::string(m->as_string()).substr(0, 300);
                    }
                }
                if (e->is_string()) return std::string(e->as_string()).substr(0, 300);
            }
        }
        return "no reason given";
    }

    ProviderEndpoint e_;
};

}  // namespace

std::unique_ptr<ModelProvider> make_chat_completions_provider(ProviderEndpoint endpoint) {
    return std::make_unique<ChatCompletionsProvider>(std::move(endpoint));
}

}  // namespace merid::server::chat
