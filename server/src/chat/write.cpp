/*
 * Streams an answer to the asker piece by piece and returns the finished text with its citations,
 * or nothing when the stream was cut short. write_answer tries the user's model provider only when
 * there are passages to ground the answer on, and turns to the local writer only while the
 * provider has produced no piece. That rule keeps one answer from mixing two writers. Both paths
 * announce the route before the first token, and both give up once the sink refuses an event.
 */
#include "chat/write.hpp"

#include <spdlog/spdlog.h>

#include <chrono>
#include <thread>
#include <vector>

#include "chat/cite.hpp"
#include "chat/grounded.hpp"
#include "chat/provider_keys.hpp"

namespace merid::server::chat {

namespace json = boost::json;

namespace {

// Pieces of a few words, whitespace kept, so the reader sees the answer arrive.
std::vector<std::string> pieces_of(const std::string& text) {
    // A piece closes at its third space or newline, so "one two three four" gives "one two three "
    // and "four". Spaces in a row count one by one, and joining the pieces gives back the exact
    // text.
    std::vector<std::string> out;
    std::string cur;
    int words = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        cur += text[i];
        if (text[i] == ' ' || text[i] == '\n') {
            if (++words >= 3) {
                out.push_back(std::move(cur));
                cur.clear();
                words = 0;
            }
        }
    }
    if (!cur.empty()) out.push_back(std::move(cur));
    return out;
}

// Tells the asker who writes the answer and that it is on its way.
bool emit_route(EventSink& sink, const ComposeInput& in) {
    json::object route;
    route["route"] = in.route;
    route["provider"] = in.provider;
    route["model"] = in.model;
    if (!sink.emit("route", route)) return false;
    json::object streaming;
    streaming["stage"] = "streaming_response";
    streaming["context_tokens"] = in.context_tokens;
    return sink.emit("status", streaming);
}

enum class ProviderOutcome {
    Written,     // the whole answer arrived
    NotStarted,  // nothing was written: the local writer answers
    Stopped,     // the asker left, or the provider failed mid-answer and the asker was told
};

// Route and status wait for the first piece: a provider that fails before it leaves the sink
// untouched, and write_locally can then announce its own route.
ProviderOutcome stream_from_provider(const ProviderEndpoint& endpoint, const ComposeInput& in,
                                     std::int64_t user_id, EventSink& sink, std::string& text) {
    auto provider = make_chat_completions_provider(endpoint);
    bool started = false, gone = false;
    try {
        provider->stream(grounded_prompt(in), 0.1, [&](std::string_view piece) {
            if (!started) {
                started = true;
                // The assignment sets gone and makes the callback return false, so the outcome is
                // Stopped even if stream() then returns normally.
                if (!emit_route(sink, in)) return !(gone = true);
            }
            text += piece;
            json::object t;
            t["text"] = std::string(piece);
            if (!sink.emit("token", t)) return !(gone = true);
            return true;
        });
    } catch (const ProviderError& e) {
        spdlog::warn("chat: the model provider failed for user {}: {}", user_id, e.what());
        // A failure after the first piece cannot fall back, since the asker already holds part of
        // the text. Once gone is set, no error event is tried either.
        if (started) {
            if (!gone) {
                json::object err;
                err["message"] =
                    "The model provider stopped before the answer was complete. Please retry.";
                sink.emit("error", err);
            }
            return ProviderOutcome::Stopped;
        }
    }
    if (gone) return ProviderOutcome::Stopped;
    return started ? ProviderOutcome::Written : ProviderOutcome::NotStarted;
}

std::optional<Written> write_locally(const ComposeInput& in, EventSink& sink, int token_pace_ms) {
    if (!emit_route(sink, in)) return std::nullopt;
    Written written{compose_answer(in), in.model, in.route};
    for (const auto& piece : pieces_of(written.composed.markdown)) {
        json::object t;
        t["text"] = piece;
        if (!sink.emit("token", t)) return std::nullopt;
        if (token_pace_ms > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(token_pace_ms));
        }
    }
    return written;
}

}  // namespace

std::optional<Written> write_answer(app::Services& s, store::Connection& c,
                                    const http::Principal& who, const ComposeInput& in,
                                    EventSink& sink, int token_pace_ms) {
    std::optional<ProviderEndpoint> endpoint;
    if (!in.passages.empty()) endpoint = provider_for(c, s, who.user_id);
    if (endpoint) {
        // The provider's labels go into a copy because write_locally still needs the caller's own
        // provider, model and route when nothing was started.
        ComposeInput grounded = in;
        grounded.provider = endpoint->provider;
        grounded.model = endpoint->model;
        grounded.route = "provider_grounded";
        std::string text;
        switch (stream_from_provider(*endpoint, grounded, who.user_id, sink, text)) {
            case ProviderOutcome::Stopped:
                return std::nullopt;
            case ProviderOutcome::Written:
                return Written{cite_answer(text, grounded), grounded.model, grounded.route};
            case ProviderOutcome::NotStarted:
                break;
        }
    }
    return write_locally(in, sink, token_pace_ms);
}

}  // namespace merid::server::chat
