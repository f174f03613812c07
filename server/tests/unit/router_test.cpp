#include <gtest/gtest.h>

#include "http/router.hpp"

using namespace merid::server::http;

namespace {

class FixedVerifier : public TokenVerifier {
public:
    std::optional<Principal> verify(std::string_view token) const override {
        if (token == "admin-token") return Principal{1, "admin", std::nullopt, "a@x.example"};
        if (token == "viewer-token") return Principal{2, "viewer", 3, "v@x.example"};
        return std::nullopt;
    }
};

Router make_router() {
    Router r;
    r.add(Method::Get, "/api/cases/{id}", Access::any_user(Scope::Case),
          [](Request& q) { return json_response(200, "\"" + q.param("id") + "\""); });
    r.add(Method::Patch, "/api/cases/{id}",
          Access::only({Role::Admin, Role::Attorney}, Scope::Case),
          [](Request&) { return empty_response(204); });
    r.add(Method::Get, "/api/open", Access::public_route(),
          [](Request&) { return json_response(200, "{}"); });
    r.add(Method::Get, "/api/boom", Access::public_route(),
          [](Request&) -> Response { throw std::runtime_error("SELECT secret FROM table"); });
    r.add(Method::Get, "/api/expected", Access::public_route(),
          [](Request&) -> Response { fail(422, "Bad field."); });
    return r;
}

struct Case {
    const char* name;
    Method method;
    const char* path;
    const char* token;
    int status;
    const char* body_contains;
};

TEST(Router, AnswersEachRequestWithTheRightStatus) {
    const Router router = make_router();
    const FixedVerifier verifier;
    const std::vector<Case> cases = {
        {"param captured", Method::Get, "/api/cases/12", "viewer-token", 200, "\"12\""},
        {"missing token", Method::Get, "/api/cases/12", "", 401, "Not authenticated"},
        {"unknown token", Method::Get, "/api/cases/12", "forged", 401, "Not authenticated"},
        {"role refused", Method::Patch, "/api/cases/12", "viewer-token", 403, "role"},
        {"role allowed", Method::Patch, "/api/cases/12", "admin-token", 204, ""},
        {"known path, other method", Method::Delete, "/api/cases/12", "admin-token", 405, ""},
        {"unknown path", Method::Get, "/api/nothing", "", 404, "Not found"},
        {"extra segment", Method::Get, "/api/cases/12/x", "admin-token", 404, ""},
        {"public route", Method::Get, "/api/open", "", 200, "{}"},
        {"HEAD as GET", Method::Head, "/api/open", "", 200, ""},
        {"unexpected failure hides its text", Method::Get, "/api/boom", "", 500, "Internal"},
        {"expected failure keeps its detail", Method::Get, "/api/expected", "", 422, "Bad field."},
    };
    for (const auto& c : cases) {
        Request req;
        req.method = c.method;
        req.path = c.path;
        if (*c.token) req.headers["authorization"] = std::string("Bearer ") + c.token;
        std::string pattern;
        Response res = router.dispatch(req, verifier, pattern);
        EXPECT_EQ(res.status, c.status) << c.name;
        EXPECT_NE(res.body.find(c.body_contains), std::string::npos) << c.name << ": " << res.body;
        EXPECT_EQ(res.body.find("SELECT"), std::string::npos) << c.name;
    }
}

TEST(Router, MethodNotAllowedListsTheAllowedMethods) {
    const Router router = make_router();
    Request req;
    req.method = Method::Put;
    req.path = "/api/cases/3";
    std::string pattern;
    auto res = router.dispatch(req, FixedVerifier{}, pattern);
    ASSERT_EQ(res.status, 405);
    EXPECT_EQ(res.header("Allow"), "GET, PATCH");
}

TEST(Router, BearerTokenParsing) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"Bearer abc", "abc"},     {"bearer abc", "abc"},       {"Bearer  abc", "abc"},
        {"Bearer ", std::nullopt}, {"Basic abc", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [header, want] : cases) {
        Request req;
        if (!header.empty()) req.headers["authorization"] = header;
        EXPECT_EQ(bearer_token(req), want) << "'" << header << "'";
    }
}

}  // namespace
