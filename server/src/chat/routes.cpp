/*
 * Serves the assistant over HTTP: the streamed answer, a stored conversation, the silo list and a
 * case's directives. The plain handlers return their JSON at once. The chat handler works in two
 * phases: it parses the request and settles the scope first, so failures there come before any
 * streaming, then returns a response whose `stream` callback produces the answer through SseSink.
 * From then on the status is already set to 200, so trouble is told as an `error` event.
 */
#include "chat/routes.hpp"

#include <spdlog/spdlog.h>

#include "auth/access.hpp"
#include "chat/answer.hpp"
#include "chat/conversation.hpp"
#include "chat/silos.hpp"
#include "chat/store.hpp"
#include "http/errors.hpp"
#include "http/params.hpp"

namespace merid::server::chat {

namespace json = boost::json;
using http::Request;
using http::Response;
using http::Role;

namespace {

// Server-sent events: "event: <name>\ndata: <one-line JSON>\n\n", flushed one by one. When the
// service stops before the answer is done, the stream ends with an `error` event instead of
// whatever came next, and the work stops before anything is stored; a `done` (the answer is
// stored by then) still goes out.
class SseSink final : public EventSink {
public:
    explicit SseSink(http::BodySink& body) : body_(body) {}
    // Returns false when the client is gone or the service is stopping, which tells the producer
    // to give up. `ended_` keeps the restart message to one, however often emit is called
    // afterwards, including from the catch blocks in `stream`.
    bool emit(const std::string& event, const json::object& data) override {
        if (!body_.client_connected()) return false;
        if (event != "done" && body_.service_stopping()) {
            if (!ended_) {
                ended_ = true;
                json::object err;
                err["message"] = "The service is restarting. Please ask again.";
                send("error", err);
            }
            return false;
        }
        return send(event, data);
    }

private:
    bool send(const std::string& event, const json::object& data) {
        // JSON serialization escapes line breaks inside strings, so the payload stays on one data
        // line; the event name goes in as it is and must hold no line break.
        return body_.write("event: " + event + "\ndata: " + json::serialize(data) + "\n\n");
    }
    http::BodySink& body_;
    bool ended_ = false;
};

Response stream(app::Services& s, Request& req) {
    auto request = parse_chat_request(req.body);
    ResolvedScope scope;
    {
        // The lease ends with this block, so the connection taken here is not held while the
        // answer streams.
        auto conn = s.db->lease();
        scope = http::take(resolve_scope(*conn, *req.principal, request));
    }
    Response res;
    res.status = 200;
    res.set_header("Content-Type", "text/event-stream; charset=utf-8");
    res.set_header("Cache-Control", "no-cache");
    res.set_header("X-Accel-Buffering", "no");
    // The callback outlives this function's locals, so it owns the asker, request and scope; the
    // services are held by reference and must outlive the response.
    res.stream = [&s, who = *req.principal, request = std::move(request),
                  scope = std::move(scope)](http::BodySink& body) {
        SseSink sink(body);
        try {
            AnswerOptions options;
            options.token_pace_ms = s.config.stream_pace_ms;
            answer_question(s, who, request, scope, sink, options);
        } catch (const Error& e) {
            json::object err;
            err["message"] = e.detail;
            sink.emit("error", err);
        } catch (const std::exception& e) {
            spdlog::error("chat answer failed: {}", e.what());
            json::object err;
            err["message"] = "The answer could not be completed. Please retry.";
            sink.emit("error", err);
        }
    };
    return res;
}

Response conversation(app::Services& s, Request& req) {
    const auto id = req.params.at("conversation_id");
    // A malformed id is answered as not found before a connection is leased.
    if (!http::is_uuid_v4(id)) http::fail(404, "Conversation not found");
    auto conn = s.db->lease();
    const auto found = http::take(load_conversation(*conn, *req.principal, id));
    return http::json_response(200, json::serialize(json::value_from(found)));
}

Response silo_list(app::Services&, Request&) {
    json::object body;
    body["silos"] = json::value_from(silos());
    return http::json_response(200, json::serialize(body));
}

Response directives(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    const auto case_id = auth::visible_case_id(*conn, req);
    return http::json_response(
        200, json::serialize(json::value_from(active_directives(*conn, case_id))));
}

}  // namespace

// The handlers keep `s` by reference, so the services must outlive the router.
void register_chat_routes(http::Router& r, app::Services& s) {
    const auto work = http::Access::only({Role::Admin, Role::Attorney}, http::Scope::Case);
    r.add(http::Method::Post, "/api/chat/stream",
          http::Access::only({Role::Admin, Role::Attorney}, http::Scope::Visible),
          [&s](Request& req) { return stream(s, req); });
    r.add(http::Method::Get, "/api/chat/conversations/{conversation_id}",
          http::Access::only({Role::Admin, Role::Attorney}, http::Scope::Conversation),
          [&s](Request& req) { return conversation(s, req); });
    r.add(http::Method::Get, "/api/silos",
          http::Access::only({Role::Admin, Role::Attorney, Role::Viewer}, http::Scope::Visible),
          [&s](Request& req) { return silo_list(s, req); });
    r.add(http::Method::Get, "/api/admin/oralis-directives/{case_id}", work,
          [&s](Request& req) { return directives(s, req); });
}

}  // namespace merid::server::chat
