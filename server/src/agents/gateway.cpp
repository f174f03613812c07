/*
 * Answers JSON-RPC messages that agents send over HTTP with a key. handle_gateway checks origin,
 * method and key in that order, then passes a POST to handle_post and a DELETE to handle_delete. A
 * POST either opens a session through `initialize` or must name a live session of the same key
 * before dispatch runs its method. A Call carries the connection, the principal and the log status
 * through the handlers, and handle_post logs an outcome before each of its returns. Malformed
 * messages and session faults use HTTP 4xx, while a failed method or tool comes back as 200 with
 * the error in the body.
 */
#include "agents/gateway.hpp"

#include <algorithm>

#include "agents/gateway_description.hpp"
#include "agents/keys.hpp"
#include "agents/tools.hpp"
#include "http/cors.hpp"
#include "http/router.hpp"
#include "util/crypto.hpp"
#include "util/result.hpp"

namespace merid::server::agents {

using http::Request;
using http::Response;
namespace json = boost::json;

namespace {

// These numbers are fixed by JSON-RPC 2.0 and clients tell the cases apart by them, so they must
// not be renumbered.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;

Response rpc_body(int status, const json::object& body) {
    auto res = http::json_response(status, json::serialize(body));
    return res;
}

Response rpc_result(const json::value& id, json::object result) {
    return rpc_body(200, {{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

// The HTTP status and the JSON-RPC code are chosen separately: an unknown tool is 200 with -32602,
// an unknown session 404 with -32600. `id` is null when the message gave no usable one.
Response rpc_error(int status, const json::value& id, int code, const std::string& message) {
    return rpc_body(
        status,
        {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

// `invalid_token` is named only when a token was presented; without one the header just asks for
// credentials.
Response unauthorized(const std::string& detail, bool token_given) {
    auto res = http::error_response(401, detail);
    res.set_header("WWW-Authenticate", token_given
                                           ? R"(Bearer realm="merid-mcp", error="invalid_token")"
                                           : R"(Bearer realm="merid-mcp")");
    return res;
}

std::string origin_of(std::string url) {
    // scheme://host[:port] of a URL.
    const auto scheme = url.find("://");
    if (scheme == std::string::npos) return url;
    const auto path = url.find('/', scheme + 3);
    return path == std::string::npos ? url : url.substr(0, path);
}

// The service's own public origin passes without being listed in allowed_origins.
bool origin_allowed(const app::Services& s, std::string_view origin) {
    if (origin.empty()) return true;  // not a browser: agents send no Origin
    if (origin == origin_of(s.config.public_url)) return true;
    return http::CorsPolicy(s.config.allowed_origins).allowed(origin);
}

// An operator key has no owner account, so it acts as an admin with user id 0 and a name built
// from the key, such as `operator-key-7`. The other kinds dereference user_id, so those keys must
// carry an owner.
http::Principal principal_for(const PresentedKey& k) {
    if (k.key.kind == kOperator) {
        return http::Principal{0, "admin", std::nullopt,
                               "operator-key-" + std::to_string(k.key.id)};
    }
    return http::Principal{*k.key.user_id, k.owner_role, k.owner_org_id, k.owner_email};
}

bool supported_version(std::string_view v) {
    const auto& versions = gateway_description().protocol_versions;
    return std::find(versions.begin(), versions.end(), v) != versions.end();
}

// Joins two sources by tool name: the schema comes from the tool table, the title and description
// from the embedded description. A tool with no entry there would be listed without those two
// fields.
json::object tool_listing(const Tool& t) {
    json::object o;
    o["name"] = t.name;
    for (const auto& d : gateway_description().tools) {
        if (d.name != t.name) continue;
        o["title"] = d.title;
        o["description"] = d.description;
    }
    o["inputSchema"] = t.input_schema;
    o["annotations"] = {{"readOnlyHint", true}, {"openWorldHint", false}};
    return o;
}

// The state of one POST as it passes through the handlers. The references are borrowed, so a Call
// must not outlive its request. Handlers overwrite `status` when they fail, and handle_post logs
// it with `logged_name` after dispatch.
struct Call {
    app::Services& s;
    store::Connection& conn;
    const PresentedKey& key;
    const http::Principal who;
    std::string version;
    std::string logged_name;  // tool or method, for the call log
    std::string status = "ok";
};

// Settles the protocol version: the one asked for if it is supported, otherwise the first in the
// list. An unsupported or missing version is therefore no error; the client reads from the reply
// which one applies.
json::object initialize(Call& call, const json::object& params, const std::string& session_id) {
    const auto& g = gateway_description();
    std::string version = g.protocol_versions.front();
    if (auto it = params.find("protocolVersion"); it != params.end() && it->value().is_string()) {
        const std::string asked(it->value().as_string());
        if (supported_version(asked)) version = asked;
    }
    // The session is stored before the reply goes out, so the id the client receives can be found
    // by its next request.
    insert_session(call.conn, session_id, call.key.key.id, version);
    json::object result;
    result["protocolVersion"] = version;
    result["capabilities"] = {{"tools", {{"listChanged", false}}}};
    json::object info{{"name", g.server_name}, {"version", "1.0.0"}};
    // The server info of that protocol version has no title field, so the title is sent only under
    // the others.
    if (version != "2025-03-26") info["title"] = g.server_title;
    result["serverInfo"] = std::move(info);
    result["instructions"] =
        "Read-only access to the Merid cases this key may see. Cite every factual answer to its "
        "document, page and character range; nothing you ask is stored.";
    return result;
}

// Uses the same may_call test as call_tool, so the list shows what this key can call and leaves
// out what would be refused.
json::object list_tools(Call& call) {
    json::array out;
    for (const auto& t : tools()) {
        if (may_call(t, call.who.role, call.key.key.scopes)) out.push_back(tool_listing(t));
    }
    return {{"tools", std::move(out)}};
}

// A tools/call: unknown or forbidden tools and unusable arguments are JSON-RPC errors; a record
// the key may not see is a tool error, told like an unknown one.
Response call_tool(Call& call, const json::value& id, const json::object& params) {
    auto name_it = params.find("name");
    if (name_it == params.end() || !name_it->value().is_string()) {
        call.status = "invalid_params";
        return rpc_error(200, id, kInvalidParams, "`name` must be a tool name.");
    }
    const std::string name(name_it->value().as_string());
    // From here the log shows the tool's name in place of `tools/call`, even if the tool proves to
    // be unknown.
    call.logged_name = name;
    const auto& all = tools();
    auto t = std::find_if(all.begin(), all.end(), [&](const Tool& x) { return x.name == name; });
    // A forbidden tool gets the same answer as one that does not exist, so the reply does not
    // reveal it.
    if (t == all.end() || !may_call(*t, call.who.role, call.key.key.scopes)) {
        call.status = "unknown_tool";
        return rpc_error(200, id, kInvalidParams, "Unknown tool: " + name);
    }
    // Absent and null arguments both count as an empty object, so a tool that needs none can be
    // called without the field.
    json::object args;
    if (auto a = params.find("arguments"); a != params.end() && !a->value().is_null()) {
        if (!a->value().is_object()) {
            call.status = "invalid_params";
            return rpc_error(200, id, kInvalidParams, "`arguments` must be an object.");
        }
        args = a->value().as_object();
    }
    // Checked before the tool runs, so a misspelt argument is named in the error and not silently
    // ignored. Each input schema needs a `properties` object, even an empty one: at() throws
    // without it as soon as an argument is given.
    for (const auto& member : args) {
        const auto& props = t->input_schema.at("properties").as_object();
        if (!props.contains(member.key())) {
            call.status = "invalid_params";
            return rpc_error(200, id, kInvalidParams,
                             "Unknown argument `" + std::string(member.key()) + "`.");
        }
    }
    json::object result;
    try {
        ToolContext ctx{call.s, call.conn, call.who};
        auto value = t->run(ctx, args);
        // The JSON as text content only: with no output schema declared, structured content
        // would send the same record twice.
        result["content"] = json::array{{{"type", "text"}, {"text", json::serialize(value)}}};
        result["isError"] = false;
    } catch (const InvalidArguments& e) {
        call.status = "invalid_params";
        return rpc_error(200, id, kInvalidParams, e.message);
    } catch (const Error& e) {
        // Sent as a normal result with isError set, so the agent can read the reason as tool
        // output. Other standard exceptions pass through to handle_post, which turns them into an
        // internal error.
        call.status = "tool_error";
        result["content"] = json::array{{{"type", "text"}, {"text", e.detail}}};
        result["isError"] = true;
    }
    return rpc_result(id, std::move(result));
}

// Runs only for requests that have an id and a valid session. `initialize` does not arrive here,
// because handle_post answers it before it asks for a session.
Response dispatch(Call& call, const json::value& id, const std::string& method,
                  const json::object& params) {
    if (method == "ping") return rpc_result(id, {});
    if (method == "tools/list") return rpc_result(id, list_tools(call));
    if (method == "tools/call") return call_tool(call, id, params);
    call.status = "unknown_method";
    return rpc_error(200, id, kMethodNotFound, "Method not found: " + method);
}

Response handle_post(app::Services& s, Request& req, const PresentedKey& key) {
    auto conn = s.db->lease();
    Call call{s, *conn, key, principal_for(key), "", "", "ok"};
    // A key used since the cutoff is left alone, so a burst of calls does not write its row each
    // time. A key never used before is always touched.
    if (!key.key.last_used_at || *key.key.last_used_at < store::iso_from_now(-60)) {
        touch_last_used(*conn, key.key.id);
    }

    boost::system::error_code ec;
    // With `ec` passed, bad JSON is reported there and not thrown, so it can be logged and
    // answered as a parse error. The reply's id is null because none could be read.
    const auto parsed = json::parse(req.body, ec);
    if (ec) {
        log_call(*conn, key.key.id, "(unparsed)", "parse_error");
        return rpc_error(400, nullptr, kParseError, "Parse error");
    }
    if (!parsed.is_object()) {
        log_call(*conn, key.key.id, "(invalid)", "invalid_request");
        return rpc_error(400, nullptr, kInvalidRequest,
                         "A message must be one JSON-RPC object; batches are not accepted.");
    }
    const auto& msg = parsed.as_object();
    json::value id = nullptr;
    // Kept apart from the value of `id`, which is null when absent: a message without an id is a
    // notification, while an explicit null id is refused below.
    const bool has_id = msg.contains("id");
    if (has_id) id = msg.at("id");
    const auto jsonrpc = msg.find("jsonrpc");
    const auto method_it = msg.find("method");
    // Text and whole numbers pass, so `7` and `"a"` are fine, while `1.5` and null are not. A
    // refused id is not echoed; the error carries null.
    const bool id_ok = !has_id || id.is_string() || id.is_int64() || id.is_uint64();
    if (jsonrpc == msg.end() || jsonrpc->value() != "2.0" || !id_ok) {
        log_call(*conn, key.key.id, "(invalid)", "invalid_request");
        return rpc_error(400, id_ok ? id : json::value(nullptr), kInvalidRequest,
                         "Invalid JSON-RPC 2.0 message.");
    }
    // A message without a method is still well formed if it has an id and a result or an error. It
    // is acknowledged further down and never dispatched.
    const bool is_response =
        method_it == msg.end() && (msg.contains("result") || msg.contains("error")) && has_id;
    if (method_it == msg.end() && !is_response) {
        log_call(*conn, key.key.id, "(invalid)", "invalid_request");
        return rpc_error(400, id, kInvalidRequest, "A request needs a `method`.");
    }
    if (method_it != msg.end() && !method_it->value().is_string()) {
        log_call(*conn, key.key.id, "(invalid)", "invalid_request");
        return rpc_error(400, id, kInvalidRequest, "`method` must be text.");
    }
    // A response has no method, and reading `method_it` would then dereference the end iterator,
    // so a fixed name stands in for the log.
    const std::string method =
        is_response ? std::string("(response)") : std::string(method_it->value().as_string());
    call.logged_name = method;
    json::object params;
    if (auto p = msg.find("params"); p != msg.end() && !p->value().is_null()) {
        if (!p->value().is_object()) {
            log_call(*conn, key.key.id, method, "invalid_params");
            return rpc_error(200, id, kInvalidParams, "`params` must be an object.");
        }
        params = p->value().as_object();
    }

    // Comes before the session checks because it creates the session. Without an id it falls
    // through to those checks like other notifications.
    if (method == "initialize" && has_id) {
        const auto session_id = util::uuid_v4();
        auto res = rpc_result(id, initialize(call, params, session_id));
        res.set_header("Mcp-Session-Id", session_id);
        log_call(*conn, key.key.id, method, "ok");
        return res;
    }

    // Everything after initialize belongs to a session of this key.
    const std::string session_id(req.header("mcp-session-id"));
    if (session_id.empty()) {
        log_call(*conn, key.key.id, method, "no_session");
        return rpc_error(400, id, kInvalidRequest, "Missing Mcp-Session-Id header.");
    }
    const auto session = find_session(*conn, session_id);
    // An ended session or one opened by another key is answered like an unknown one, so a session
    // id is of no use with a different key.
    if (!session || session->ended || session->key_id != key.key.id) {
        log_call(*conn, key.key.id, method, "unknown_session");
        return rpc_error(404, id, kInvalidRequest, "Session not found.");
    }
    call.version = session->protocol_version;
    // An absent header passes, as the version agreed at `initialize` is already on the session.
    if (const auto v = req.header("mcp-protocol-version"); !v.empty() && !supported_version(v)) {
        log_call(*conn, key.key.id, method, "bad_version");
        return rpc_error(400, id, kInvalidRequest,
                         "Unsupported MCP-Protocol-Version: " + std::string(v));
    }
    // Notifications and responses expect no answer, so they are logged and acknowledged with an
    // empty 202, and no method runs whatever its name.
    if (!has_id || is_response) {
        log_call(*conn, key.key.id, method, "accepted");
        return http::empty_response(202);
    }
    Response res;
    // Keeps a failing method within JSON-RPC: the client gets -32603 under its own id without the
    // exception's text, and the call is still logged below.
    try {
        res = dispatch(call, id, method, params);
    } catch (const std::exception&) {
        call.status = "internal_error";
        res = rpc_error(200, id, kInternalError, "Internal error");
    }
    log_call(*conn, key.key.id, call.logged_name, call.status);
    return res;
}

// Ending a session twice gives 404 the second time, as an ended session counts as not found.
// Errors are plain HTTP ones, since a DELETE carries no JSON-RPC message to answer.
Response handle_delete(app::Services& s, Request& req, const PresentedKey& key) {
    auto conn = s.db->lease();
    const std::string session_id(req.header("mcp-session-id"));
    if (session_id.empty()) return http::error_response(400, "Missing Mcp-Session-Id header.");
    const auto session = find_session(*conn, session_id);
    if (!session || session->ended || session->key_id != key.key.id) {
        log_call(*conn, key.key.id, "(end session)", "unknown_session");
        return http::error_response(404, "Session not found.");
    }
    end_session(*conn, session_id);
    log_call(*conn, key.key.id, "(end session)", "ok");
    return http::empty_response(204);
}

}  // namespace

Response handle_gateway(app::Services& s, Request& req) {
    req.route_pattern = kGatewayPath;
    if (!origin_allowed(s, req.header("origin"))) {
        return http::error_response(403, "Origin not allowed.");
    }
    if (req.method != http::Method::Post && req.method != http::Method::Delete) {
        auto res = http::error_response(405, "The gateway takes POST and DELETE only.");
        res.set_header("Allow", "POST, DELETE");
        return res;
    }
    const auto token = http::bearer_token(req);
    if (!token || token->empty()) return unauthorized("An agent key is required.", false);
    std::optional<PresentedKey> key;
    {
        // The lease ends with this block, before the handler takes its own, so one request does
        // not hold two connections at once.
        auto conn = s.db->lease();
        key = key_by_hash(*conn, token_hash(*token));
    }
    // An unknown key, a revoked one and one with an inactive owner get the same answer. The test
    // runs on each request, so a revocation also stops sessions that are already open.
    if (!key || key->key.revoked_at || !key->owner_active) {
        return unauthorized("This agent key is not valid.", true);
    }
    return req.method == http::Method::Post ? handle_post(s, req, *key)
                                            : handle_delete(s, req, *key);
}

}  // namespace merid::server::agents
