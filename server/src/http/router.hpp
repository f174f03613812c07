#pragma once
// The route table: (method, path template, who may call, handler). Authorization is declared
// here per route, so one walk over the table can check every route against every caller.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "http/message.hpp"

namespace merid::server::http {

enum class Role : unsigned { Admin = 1, Attorney = 2, Cfo = 4, Viewer = 8 };

// Which records a route reaches, and so which firm rule guards it. Every route names one; the
// route walk test holds each scope to its outcome for callers of the owning firm, another firm
// and no firm.
enum class Scope {
    Public,        // no caller; nothing of a firm
    Caller,        // only the caller's own records (profile, preferences, telemetry)
    Visible,       // lists and counts over the cases the caller may see
    Case,          // the `{case_id}` of the path (of an upload, its form's `case_id`): a case
                   // the caller may not see is 404
    Document,      // the `{document_id}` of the path: a document of an invisible case is 404
    Conversation,  // the `{conversation_id}` of the path: the caller's own conversations only
    Firm,          // the people of the caller's firm (all firms for the enterprise admin)
    Submission,    // the caller's firm's case submissions (`{submission_id}`: another firm's is
                   // 404); a caller without a firm is refused (403)
    Operator,      // the whole installation: enterprise administration
    Run,           // the `{run_id}` of the path: a drafting run of an invisible case is 404
};

std::string_view scope_name(Scope s);

std::optional<Role> parse_role(std::string_view name);
std::string_view role_name(Role r);

struct Access {
    bool needs_user = false;  // false: public route, no token needed
    unsigned roles = 0;       // bit set of Role values allowed when needs_user
    Scope scope = Scope::Public;
    // A cookie that may carry the access token when the request has no bearer header (for a
    // read the interface opens as a plain page); null for none.
    const char* token_cookie = nullptr;

    static Access public_route() { return {false, 0, Scope::Public}; }
    static Access any_user(Scope scope) { return {true, 0xF, scope}; }
    static Access only(std::initializer_list<Role> allowed, Scope scope);
    bool allows(std::string_view role) const;
    Access with_token_cookie(const char* name) const {
        Access a = *this;
        a.token_cookie = name;
        return a;
    }
};

using Handler = std::function<Response(Request&)>;

struct Route {
    Method method;
    std::string pattern;  // "/api/cases/{id}"
    Access access;
    Handler handler;
    // Non-zero for a route that reads its body as a stream (Request::body_source) instead of
    // receiving it whole: the most bytes that body may hold.
    std::uint64_t streamed_body_limit = 0;
};

// Verifies a bearer token and yields the caller, or nothing when the token is missing,
// malformed, forged, expired or names a user who can no longer sign in.
class TokenVerifier {
public:
    virtual ~TokenVerifier() = default;
    virtual std::optional<Principal> verify(std::string_view bearer_token) const = 0;
};

class Router {
public:
    void add(Method method, std::string pattern, Access access, Handler handler);
    // A route whose handler reads its body of up to `body_limit` bytes as it arrives.
    void add_streamed(Method method, std::string pattern, Access access, std::uint64_t body_limit,
                      Handler handler);
    const std::vector<Route>& routes() const { return routes_; }
    // The body limit of the route a request would reach when that route streams its body;
    // nothing for every other request.
    std::optional<std::uint64_t> streamed_body_limit(Method method, std::string_view path) const;

    // Runs the matching route: 404 for an unknown path, 405 (with Allow) for a known path and
    // another method, 401/403 per the route's access, the handler otherwise. Expected failures
    // (ApiError) become their status; anything else becomes a bare 500. `matched_pattern`
    // receives the route template for logging.
    Response dispatch(Request& req, const TokenVerifier& verifier,
                      std::string& matched_pattern) const;

private:
    std::vector<Route> routes_;
};

// Matches a path against a template, filling `params`. Exposed for tests.
bool match_pattern(std::string_view pattern, std::string_view path,
                   std::map<std::string, std::string>& params);

std::optional<std::string> bearer_token(const Request& req);

}  // namespace merid::server::http
