/*
 * Keeps the routes in one list and answers a request by walking it in order of registration; the
 * first route that fits both path and method wins. Dispatch picks the route before it looks at any
 * token, so an unknown path or a wrong method is answered without authentication. After that come
 * the token, the role and the handler, and exceptions thrown in those steps are turned into
 * responses. Nothing here locks the list, and adding a route can move its elements, so all routes
 * must be added before requests are dispatched.
 */
#include "http/router.hpp"

#include "http/errors.hpp"

#include <spdlog/spdlog.h>

#include <exception>

namespace merid::server::http {

namespace {

// Empty segments are dropped, so "/api//cases/" and "/api/cases" both give "api", "cases". The
// parts are views into the argument and must not outlive it.
std::vector<std::string_view> split_path(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        if (slash > start) parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

}  // namespace

std::optional<Role> parse_role(std::string_view name) {
    if (name == "admin") return Role::Admin;
    if (name == "attorney") return Role::Attorney;
    if (name == "cfo") return Role::Cfo;
    if (name == "viewer") return Role::Viewer;
    return std::nullopt;
}

std::string_view role_name(Role r) {
    switch (r) {
        case Role::Admin:
            return "admin";
        case Role::Attorney:
            return "attorney";
        case Role::Cfo:
            return "cfo";
        case Role::Viewer:
            return "viewer";
    }
    return "";
}

std::string_view scope_name(Scope s) {
    switch (s) {
        case Scope::Public:
            return "public";
        case Scope::Caller:
            return "caller";
        case Scope::Visible:
            return "visible";
        case Scope::Case:
            return "case";
        case Scope::Document:
            return "document";
        case Scope::Conversation:
            return "conversation";
        case Scope::Firm:
            return "firm";
        case Scope::Submission:
            return "submission";
        case Scope::Operator:
            return "operator";
        case Scope::Run:
            return "run";
    }
    return "";
}

// The role values are distinct bits, so Admin and Cfo give 1 | 4 = 5. An empty list leaves 0,
// which admits no role.
Access Access::only(std::initializer_list<Role> allowed, Scope scope) {
    Access a{true, 0, scope};
    for (Role r : allowed) a.roles |= static_cast<unsigned>(r);
    return a;
}

bool Access::allows(std::string_view role) const {
    if (!needs_user) return true;
    // A role name that does not parse is refused. With a mask of 5, "cfo" (4) passes and "viewer"
    // (8) gives 0.
    auto r = parse_role(role);
    return r && (roles & static_cast<unsigned>(*r)) != 0;
}

bool match_pattern(std::string_view pattern, std::string_view path,
                   std::map<std::string, std::string>& params) {
    auto want = split_path(pattern);
    auto got = split_path(path);
    if (want.size() != got.size()) return false;
    // Collected apart so that a mismatch in a later segment leaves the caller's map untouched.
    std::map<std::string, std::string> found;
    for (size_t i = 0; i < want.size(); ++i) {
        auto w = want[i];
        // The size check makes a bare "{}" a literal segment, since it has no name to store a
        // value under.
        if (w.size() > 2 && w.front() == '{' && w.back() == '}') {
            found.emplace(std::string(w.substr(1, w.size() - 2)), std::string(got[i]));
        } else if (w != got[i]) {
            return false;
        }
    }
    params = std::move(found);
    return true;
}

std::optional<std::string> cookie_value(const Request& req, std::string_view name) {
    auto h = req.header("cookie");
    std::string_view rest = h;
    while (!rest.empty()) {
        auto end = rest.find(';');
        auto part = rest.substr(0, end);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        // Requiring '=' right after the name keeps a longer cookie name with the same beginning
        // from matching. A cookie with an empty value is passed over and the search goes on.
        if (part.size() > name.size() && part.substr(0, name.size()) == name &&
            part[name.size()] == '=') {
            auto value = part.substr(name.size() + 1);
            if (!value.empty()) return std::string(value);
        }
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return std::nullopt;
}

std::optional<std::string> bearer_token(const Request& req) {
    auto h = req.header("authorization");
    constexpr std::string_view prefix = "Bearer ";
    // Refuses a header with nothing after the prefix, and keeps the indexing below within the
    // header.
    if (h.size() <= prefix.size()) return std::nullopt;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(h[i]) != std::tolower(prefix[i])) return std::nullopt;
    }
    auto token = h.substr(prefix.size());
    while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
    if (token.empty()) return std::nullopt;
    return std::string(token);
}

void Router::add(Method method, std::string pattern, Access access, Handler handler) {
    routes_.push_back(Route{method, std::move(pattern), access, std::move(handler)});
}

void Router::add_streamed(Method method, std::string pattern, Access access,
                          std::uint64_t body_limit, Handler handler) {
    routes_.push_back(Route{method, std::move(pattern), access, std::move(handler), body_limit});
}

std::optional<std::uint64_t> Router::streamed_body_limit(Method method,
                                                         std::string_view path) const {
    std::map<std::string, std::string> unused;
    for (const auto& route : routes_) {
        if (route.method == method && match_pattern(route.pattern, path, unused)) {
            // An ordinary route that matches first ends the search, so a streamed route registered
            // behind it is not reported. Zero marks a route as not streamed.
            if (route.streamed_body_limit == 0) return std::nullopt;
            return route.streamed_body_limit;
        }
    }
    return std::nullopt;
}

Response Router::dispatch(Request& req, const TokenVerifier& verifier,
                          std::string& matched_pattern) const {
    const Route* found = nullptr;
    std::string allow;
    std::map<std::string, std::string> params;
    for (const auto& route : routes_) {
        std::map<std::string, std::string> p;
        if (!match_pattern(route.pattern, req.path, p)) continue;
        // HEAD is served by the GET route; req.method is left as it was, so the handler can still
        // tell them apart.
        Method m = req.method == Method::Head ? Method::Get : req.method;
        if (route.method == m) {
            found = &route;
            params = std::move(p);
            break;
        }
        // The path fits but the method does not. The walk goes on, because a later route may share
        // the path; if none fits, the collected methods become the Allow header of the 405.
        if (!allow.empty()) allow += ", ";
        allow += method_name(route.method);
        matched_pattern = route.pattern;
    }
    if (!found) {
        if (!allow.empty()) {
            Response r = error_response(405, "Method not allowed.");
            r.set_header("Allow", allow);
            return r;
        }
        matched_pattern = "(unmatched)";
        return error_response(404, "Not found.");
    }
    matched_pattern = found->pattern;
    req.params = std::move(params);

    try {
        if (found->access.needs_user) {
            auto token = bearer_token(req);
            // The cookie is tried only when no bearer token could be read. A bearer token that
            // fails verification gives 401 without falling back to the cookie.
            if (!token && found->access.token_cookie) {
                token = cookie_value(req, found->access.token_cookie);
            }
            std::optional<Principal> who;
            if (token) who = verifier.verify(*token);
            if (!who) {
                Response r = error_response(401, "Not authenticated.");
                r.set_header("WWW-Authenticate", "Bearer");
                return r;
            }
            if (!found->access.allows(who->role)) {
                // Set even on refusal, so that the request still tells who was turned away once
                // dispatch has returned.
                req.principal = std::move(who);
                return error_response(403, "Your role does not allow this.");
            }
            req.principal = std::move(who);
        }
        // Only the handler's own run is covered by this try. A stream producer placed in the
        // response runs later, so its exceptions do not reach these clauses.
        return found->handler(req);
    } catch (const ApiError& e) {
        return error_response(e.status, e.detail);
    } catch (const Error& e) {
        return error_response(e);
    } catch (const std::exception& e) {
        // The exception text goes to the log only; the client gets a fixed sentence.
        spdlog::error("{} {} failed: {}", method_name(req.method), found->pattern, e.what());
        return error_response(500, "Internal server error.");
    } catch (...) {
        spdlog::error("{} {} failed with an unknown error", method_name(req.method),
                      found->pattern);
        return error_response(500, "Internal server error.");
    }
}

}  // namespace merid::server::http
