/*
 * Drives a running server over HTTP to check who may change accounts, firms, case grants, model
 * keys and account links, and that a change takes hold at once for tokens and agent keys already
 * handed out. Every test but the race between two administrators builds its own World, which
 * starts a server, signs in the demo accounts and keeps their tokens and ids by e-mail. No test
 * therefore sees another's changes. The kept tokens are not renewed after a change, since the
 * tests ask what the same token may still do.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <thread>

#include "auth/jwt.hpp"
#include "store/database.hpp"
#include "support/demo_users.hpp"
#include "support/server_process.hpp"
#include "util/crypto.hpp"

using namespace merid::test;
namespace json = boost::json;

namespace {

const std::string kTom = kViewer;
// Sees no cases at the start, so whatever it sees later comes from the grants or the firm a test
// gives it.
const std::string kNoFirm = "new.associate@merid.example";
const std::string kSecondFirm = "Castellano Brandt Kessler LLP";

// A token for an account that has no password to sign in with.
std::string mint(std::int64_t user_id, const std::string& role) {
    merid::server::auth::AccessClaims c;
    c.user_id = user_id;
    // No sign-in made this session, the name is simply built from the user id. The token is
    // accepted because it is signed with the secret the test server uses, and it runs for 3600
    // seconds.
    c.session = "minted-" + std::to_string(user_id);
    c.role = role;
    c.issued_at = merid::server::auth::unix_now();
    c.expires_at = c.issued_at + 3600;
    return merid::server::auth::sign_access_token(c, kTestJwtSecret);
}

// Answers an empty string when the body is not JSON or has no `detail`, so a comparison fails with
// a readable difference instead of an exception. The error_code overload keeps parse from
// throwing.
std::string detail(const HttpResult& r) {
    boost::system::error_code ec;
    auto v = json::parse(r.body, ec);
    if (ec || !v.is_object() || !v.as_object().contains("detail")) return {};
    return std::string(v.at("detail").as_string());
}

// As a set, the result ignores the order of the list and any repeats. It needs numeric ids, as
// cases have; the user endpoints give ids as text.
std::set<std::int64_t> ids_of(const json::value& list) {
    std::set<std::int64_t> out;
    for (const auto& row : list.as_array()) out.insert(row.at("id").as_int64());
    return out;
}

// `server` is declared first, so it is already running when the constructor body sends its
// requests, and it is stopped after the maps are gone.
struct World {
    ServerProcess server;
    std::map<std::string, std::string> tokens;
    std::map<std::string, std::string> refresh;
    std::map<std::string, std::string> ids;  // email → user id (text)
    std::map<std::string, std::int64_t> firms;

    World() {
        // Needed in the test process itself, because mint() signs tokens here and not in the
        // server.
        merid::server::util::crypto_init();
        for (const auto& c : server.credentials()) {
            json::object o{{"email", c.email}, {"password", c.password}};
            auto r = server.send("POST", "/api/auth/login", json::serialize(o));
            const auto s = json::parse(r.body);
            tokens[c.email] = std::string(s.at("access_token").as_string());
            refresh[c.email] = std::string(s.at("refresh_token").as_string());
        }
        // Has to follow the sign-ins: get() uses the administrator's token, and looking it up
        // earlier would throw.
        read_ids();
        // Kept in a named value because as_array() refers into it. Looping directly over the
        // parsed temporary could leave the loop with a destroyed array.
        const auto list1 = json::parse(get("/api/access/firms").body);
        for (const auto& f : list1.as_array())
            firms[std::string(f.at("name").as_string())] = f.at("id").as_int64();
    }
    void read_ids() {
        ids.clear();
        const auto list2 = json::parse(get("/api/access/users").body);
        for (const auto& u : list2.as_array())
            ids[std::string(u.at("email").as_string())] = std::string(u.at("id").as_string());
    }
    // `as` is the e-mail of an account signed in at the start, and an unknown one throws. send()
    // takes the token itself, which minted accounts need.
    HttpResult get(const std::string& target, const std::string& as = kAdmin) const {
        return server.get(target, tokens.at(as));
    }
    HttpResult send(const std::string& method, const std::string& target, const std::string& body,
                    const std::string& token) const {
        return server.send(method, target, body, token);
    }
    HttpResult admin(const std::string& method, const std::string& target,
                     const std::string& body = "") const {
        return server.send(method, target, body, tokens.at(kAdmin));
    }
    // Uses the ids read at construction. An account made by add_user() is not among them, so its
    // path must be built from the id that call returns.
    std::string user_path(const std::string& email, const std::string& rest = "") const {
        return "/api/access/users/" + ids.at(email) + rest;
    }
    // Asks the server anew on each call, so calling it with one token before and after a change
    // shows what the change did to that user's view.
    std::set<std::int64_t> cases_of(const std::string& token) const {
        auto r = server.get("/api/cases?limit=500", token);
        EXPECT_EQ(r.status, 200) << r.body;
        return ids_of(json::parse(r.body).at("cases"));
    }
    // Creates an account (no password) and returns its id and a token for it.
    std::pair<std::string, std::string> add_user(const std::string& email,
                                                 const std::string& role) {
        json::object o{{"email", email}, {"role", role}, {"send_email", false}};
        auto r = admin("POST", "/api/auth/users", json::serialize(o));
        EXPECT_EQ(r.status, 201) << r.body;
        const auto id = std::string(json::parse(r.body).at("id").as_string());
        // The id comes back as text, but the token's claim holds a number. Neither `ids` nor
        // `tokens` learns of the new account; the caller keeps the pair.
        return {id, mint(std::stoll(id), role)};
    }
    // Always sends the refresh token from the first sign-in, which is how tests see whether that
    // session has ended. The status goes out through the reference, and the body is parsed even
    // for a refusal.
    json::value refresh_with(const std::string& email, int& status) const {
        json::object o{{"refresh_token", refresh.at(email)}};
        auto r = server.send("POST", "/api/auth/refresh", json::serialize(o));
        status = r.status;
        return json::parse(r.body);
    }
};

TEST(AccessHttp, TheServerRefusesWhatTheInterfaceOnlyDisables) {
    World w;
    // The first administrator is also the system account, and its own requests meet the
    // own-account rules with 403. Only a second administrator can reach the system-account rules,
    // which answer 409.
    const auto [ops_id, ops] = w.add_user("ops.second@merid.example", "admin");
    const auto self = w.ids.at(kAdmin);  // also the system account
    struct Case {
        const char* what;
        std::string token, method, target, body;
        int status;
        std::string detail;
    };
    const std::string me = w.tokens.at(kAdmin);
    const std::string system = "/api/access/users/" + self;
    // Each row is one request that must be refused with this status and text. The token decides
    // which rule is met: a role change of the system account gives 403 with `me` and 409 with
    // `ops`.
    const std::vector<Case> table = {
        {"own role", me, "PATCH", system, R"({"role":"attorney"})", 403,
         "You cannot change your own role."},
        {"own deactivation", me, "PATCH", system, R"({"is_active":false})", 403,
         "You cannot deactivate your own account."},
        {"own removal", me, "DELETE", system, "", 403, "You cannot remove your own account."},
        {"system role", ops, "PATCH", system, R"({"role":"viewer"})", 409,
         "The system account's role cannot be changed."},
        {"system deactivation", ops, "PATCH", system, R"({"is_active":false})", 409,
         "The system account cannot be deactivated."},
        {"system removal", ops, "DELETE", system, "", 409, "The system account cannot be removed."},
        {"system link", ops, "POST", system + "/account-link", R"({"send_email":false})", 409,
         "The system account cannot receive setup links."},
        {"two fields", me, "PATCH", w.user_path(kMarcus), R"({"role":"viewer","is_active":true})",
         422, "Send exactly one of 'role', 'org_id' or 'is_active'."},
        {"unknown role", me, "PATCH", w.user_path(kMarcus), R"({"role":"owner"})", 422,
         "Role must be admin, attorney, cfo or viewer."},
        {"unknown firm", me, "PATCH", w.user_path(kMarcus), R"({"org_id":999999})", 422,
         "That firm does not exist."},
        {"unknown user", me, "PATCH", "/api/access/users/999999", R"({"role":"viewer"})", 404,
         "User not found"},
        {"bad purpose", me, "POST", w.user_path(kMarcus, "/account-link"), R"({"purpose":"login"})",
         422, "Purpose must be 'password_reset' or 'invite'."},
        {"admin sets a password", me, "PATCH", w.user_path(kMarcus, "/password"),
         R"({"password":"correct horse battery"})", 422,
         "Only 'password': null is accepted; people choose their own password from a set-up "
         "link."},
        {"password off without Google", me, "PATCH", w.user_path(kMarcus, "/password"),
         R"({"password":null})", 409,
         "This account has no Google sign-in, so its password login cannot be disabled."},
    };
    for (const auto& c : table) {
        auto r = w.send(c.method, c.target, c.body, c.token);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
        EXPECT_EQ(detail(r), c.detail) << c.what;
    }
    // Nothing of the refused changes landed.
    const auto users = json::parse(w.get("/api/access/users").body);
    // Read after the whole table has run, so a row that was refused in its answer but still
    // written would show here.
    for (const auto& u : users.as_array()) {
        if (u.at("email").as_string() == kAdmin) {
            EXPECT_EQ(u.at("role"), "admin");
            EXPECT_TRUE(u.at("is_active").as_bool());
        }
        if (u.at("email").as_string() == kMarcus) {
            EXPECT_EQ(u.at("role"), "attorney");
            EXPECT_TRUE(u.at("password_login").as_bool());
        }
    }
    // The other administrator can be changed by the first: a change returns the record.
    auto r = w.admin("PATCH", "/api/access/users/" + ops_id, R"({"role":"cfo"})");
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(json::parse(r.body).at("role"), "cfo");
    // The token was minted with the admin role and has not changed. The 403 shows that the server
    // goes by the stored role, not by the one in the token.
    EXPECT_EQ(w.send("GET", "/api/access/firms", "", ops).status, 403) << "the role is live";
}

TEST(AccessHttp, TwoAdministratorsDemotingEachOtherLeaveOneOfThem) {
    // Without a system account, the last active administrator is what the rule protects. Each
    // round starts two administrators who demote each other at the same moment.
    merid::server::util::crypto_init();
    ServerProcess server(false);
    // The unseeded store has no accounts: the first two are made directly in it.
    {
        // Written straight into the store's file. In an empty table the two rows get ids 1 and 2,
        // which the tokens and paths below rely on. The block ends the connection's life before
        // the requests start.
        merid::server::store::Connection c(server.data_dir() / "merid.sqlite3");
        for (int i = 0; i < 2; ++i) {
            c.prepare(
                 "INSERT INTO users (email, role, is_active, created_at) VALUES (?, 'admin', 1, "
                 "'2026-01-01T00:00:00Z')")
                .bind_all("race" + std::to_string(i) + "@merid.example")
                .run();
        }
    }
    const auto a = mint(1, "admin"), b = mint(2, "admin");
    // Each thread writes only its own result and both are joined before either is read, so no lock
    // is needed.
    HttpResult ra, rb;
    std::thread ta(
        [&] { ra = server.send("PATCH", "/api/access/users/2", R"({"role":"viewer"})", a); });
    std::thread tb(
        [&] { rb = server.send("PATCH", "/api/access/users/1", R"({"role":"viewer"})", b); });
    ta.join();
    tb.join();
    // The two comparisons add up to the number of successes. 2 would mean that no administrator is
    // left, 0 that the two requests blocked each other.
    const int ok = (ra.status == 200) + (rb.status == 200);
    EXPECT_EQ(ok, 1) << ra.status << " " << ra.body << " / " << rb.status << " " << rb.body;
    // The refusal depends on timing. The slower request gets 403 if its sender was already demoted
    // when it was checked, or 409 if it got further and would have removed the last administrator.
    const auto& loser = ra.status == 200 ? rb : ra;
    EXPECT_TRUE(
        loser.status == 403 ||
        (loser.status == 409 && detail(loser) == "At least one active administrator must remain."))
        << loser.status << " " << loser.body;
    // Whoever won is the one administrator left and may promote the other again.
    const auto& winner = ra.status == 200 ? a : b;
    // If the first request won, account 1 demoted account 2, so "2" is the one to promote again
    // with the winner's token.
    const std::string demoted = ra.status == 200 ? "2" : "1";
    EXPECT_EQ(
        server.send("PATCH", "/api/access/users/" + demoted, R"({"role":"admin"})", winner).status,
        200);
}

TEST(AccessHttp, AFirmChangeHidesTheOldFirmsCasesAtOnce) {
    World w;
    // These two accounts stand for what a member of the first and of the second firm sees.
    const auto first = w.cases_of(w.tokens.at(kEleanor));
    const auto second = w.cases_of(w.tokens.at(kSofia));
    const auto before = w.cases_of(w.tokens.at(kMarcus));
    // Marcus holds assignments on his firm's cases and one direct grant among them.
    const auto grants = json::parse(w.get(w.user_path(kMarcus, "/cases")).body);
    ASSERT_EQ(grants.at("case_ids").as_array().size(), 1u);
    const auto granted = grants.at("case_ids").as_array().at(0).as_int64();
    // The direct grant lies inside his own firm's cases, so it adds nothing yet. It only shows
    // once the firm is changed.
    EXPECT_EQ(before, first);

    json::object change{{"org_id", w.firms.at(kSecondFirm)}};
    auto r = w.admin("PATCH", w.user_path(kMarcus), json::serialize(change));
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(json::parse(r.body).at("org_id").as_int64(), w.firms.at(kSecondFirm));

    // The same token, the next request: the new firm's cases and the direct grant, nothing more.
    auto expected = second;
    // If the second firm has cases 7 and 8 and the grant is on case 3, exactly 3, 7 and 8 are
    // expected. An extra case fails the comparison as much as a missing one.
    expected.insert(granted);
    EXPECT_EQ(w.cases_of(w.tokens.at(kMarcus)), expected);
    for (auto id : first) {
        if (id == granted) continue;
        // The answer is 404, so a case he may no longer see looks the same as one that does not
        // exist.
        EXPECT_EQ(w.get("/api/cases/" + std::to_string(id), kMarcus).status, 404) << id;
        // His assignment there went with the old firm.
        const auto team = w.get("/api/cases/" + std::to_string(id) + "/assignments");
        EXPECT_EQ(team.body.find(kMarcus), std::string::npos) << id;
    }
    // No firm at all: only the direct grant is left.
    r = w.admin("PATCH", w.user_path(kMarcus), R"({"org_id":null})");
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_TRUE(json::parse(r.body).at("org_id").is_null());
    // The second firm's cases are gone as well, while the grant has outlasted both changes because
    // it belongs to the user and not to the firm.
    EXPECT_EQ(w.cases_of(w.tokens.at(kMarcus)), std::set<std::int64_t>{granted});
}

TEST(AccessHttp, DeactivationEndsRefreshAndBearerUntilSignedInAgain) {
    World w;
    const auto token = w.tokens.at(kTom);
    // Shows that the token works beforehand, so the 401 below can only come from the deactivation.
    ASSERT_EQ(w.server.get("/api/auth/me", token).status, 200);
    auto r = w.admin("PATCH", w.user_path(kTom), R"({"is_active":false})");
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_FALSE(json::parse(r.body).at("is_active").as_bool());
    EXPECT_EQ(w.server.get("/api/auth/me", token).status, 401);
    int status = 0;
    w.refresh_with(kTom, status);
    EXPECT_EQ(status, 401);
    // Links are refused to an inactive account.
    r = w.admin("POST", w.user_path(kTom, "/account-link"), R"({"send_email":false})");
    EXPECT_EQ(r.status, 409) << r.body;

    // Turned back on, the account signs in afresh; the old session stays ended.
    r = w.admin("PATCH", w.user_path(kTom), R"({"is_active":true})");
    ASSERT_EQ(r.status, 200) << r.body;
    // Making the account active again does not revive its session: neither the old bearer token
    // nor the old refresh token works, and only a new sign-in with the password does.
    EXPECT_EQ(w.server.get("/api/auth/me", token).status, 401);
    w.refresh_with(kTom, status);
    EXPECT_EQ(status, 401);
    for (const auto& c : w.server.credentials()) {
        if (c.email != kTom) continue;
        json::object o{{"email", c.email}, {"password", c.password}};
        EXPECT_EQ(w.server.send("POST", "/api/auth/login", json::serialize(o)).status, 200);
    }
}

TEST(AccessHttp, RemovalIsSoftAndKeepsAuthorship) {
    World w;
    const auto cases = w.cases_of(w.tokens.at(kMarcus));
    ASSERT_FALSE(cases.empty());
    // The set is ordered, so this is the lowest id among the cases he can see.
    const auto case_path = "/api/cases/" + std::to_string(*cases.begin());
    auto r = w.send("POST", case_path + "/messages", R"({"body":"Filed the bill of particulars."})",
                    w.tokens.at(kMarcus));
    ASSERT_LT(r.status, 300) << r.body;
    // Used after the removal to show that the old id answers 404, and at the end to show that the
    // new account has a different one.
    const auto marcus_id = w.ids.at(kMarcus);

    r = w.admin("DELETE", w.user_path(kMarcus));
    ASSERT_EQ(r.status, 204) << r.body;
    EXPECT_EQ(w.server.get("/api/auth/me", w.tokens.at(kMarcus)).status, 401);
    int status = 0;
    w.refresh_with(kMarcus, status);
    EXPECT_EQ(status, 401);
    for (const auto& c : w.server.credentials()) {
        if (c.email != kMarcus) continue;
        json::object o{{"email", c.email}, {"password", c.password}};
        // The password is still the right one, so the refusal comes from the removal.
        EXPECT_EQ(w.server.send("POST", "/api/auth/login", json::serialize(o)).status, 401);
    }
    // Gone from lists and from the access pages.
    EXPECT_EQ(w.get("/api/access/users").body.find(kMarcus), std::string::npos);
    EXPECT_EQ(w.get("/api/access/users/" + marcus_id + "/cases").status, 404);
    EXPECT_EQ(w.admin("DELETE", "/api/access/users/" + marcus_id).status, 404);
    EXPECT_EQ(w.get(case_path + "/assignments").body.find(kMarcus), std::string::npos);
    // What he wrote is still his.
    const auto thread = w.get(case_path + "/messages", kEleanor);
    ASSERT_EQ(thread.status, 200) << thread.body;
    EXPECT_NE(thread.body.find("Filed the bill of particulars."), std::string::npos);
    EXPECT_NE(thread.body.find("Marcus Reyes"), std::string::npos);
    // Each firm's member count no longer holds him.
    const auto list3 = json::parse(w.get("/api/access/firms").body);
    for (const auto& f : list3.as_array()) {
        if (f.at("name").as_string() == kFirstFirm) {
            // Three members remain once he is no longer counted.
            EXPECT_EQ(f.at("member_count").as_int64(), 3);
        }
    }

    // The address may be invited again, as a new account.
    json::object o{{"email", kMarcus}, {"role", "viewer"}, {"send_email", false}};
    r = w.admin("POST", "/api/auth/users", json::serialize(o));
    ASSERT_EQ(r.status, 201) << r.body;
    // A new id means the removed record was not brought back, so what he wrote stays with the old
    // account. The second identical request gets 409 because a live account now holds the address.
    EXPECT_NE(std::string(json::parse(r.body).at("id").as_string()), marcus_id);
    EXPECT_EQ(w.admin("POST", "/api/auth/users", json::serialize(o)).status, 409);
}

TEST(AccessHttp, GrantSavesReplaceTheSetAndCountTheChange) {
    World w;
    const auto all = ids_of(json::parse(w.get("/api/cases?limit=500").body).at("cases"));
    ASSERT_GE(all.size(), 4u);
    // Copied from an ordered set, so the ids rise from c[0] on. The comparison of the stored list
    // further down depends on c[1] coming before c[2].
    std::vector<std::int64_t> c(all.begin(), all.end());
    const auto path = w.user_path(kNoFirm, "/cases");
    auto save = [&](const std::string& body) { return w.admin("PUT", path, body); };
    auto counts = [](const HttpResult& r) {
        const auto v = json::parse(r.body);
        return std::make_pair(v.at("added").as_int64(), v.at("removed").as_int64());
    };
    const auto ids = [](std::initializer_list<std::int64_t> l) {
        json::array a;
        for (auto i : l) a.push_back(i);
        return json::serialize(json::object{{"case_ids", a}});
    };
    EXPECT_TRUE(w.cases_of(w.tokens.at(kNoFirm)).empty());
    // c[1] is sent twice but counts once, so two are added and none removed.
    auto r = save(ids({c[0], c[1], c[1]}));
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(counts(r), std::make_pair(std::int64_t{2}, std::int64_t{0}));
    EXPECT_EQ(w.cases_of(w.tokens.at(kNoFirm)), (std::set<std::int64_t>{c[0], c[1]}));
    // Going from c[0], c[1] to c[1], c[2] adds one and removes one. The id in both sets is left
    // alone and is not counted.
    r = save(ids({c[1], c[2]}));
    EXPECT_EQ(counts(r), std::make_pair(std::int64_t{1}, std::int64_t{1}));
    EXPECT_EQ(w.cases_of(w.tokens.at(kNoFirm)), (std::set<std::int64_t>{c[1], c[2]}));

    // Unknown ids are named and nothing changes.
    r = save(ids({c[3], 999998, 999999}));
    EXPECT_EQ(r.status, 422);
    EXPECT_EQ(detail(r), "Unknown case ids: 999998, 999999.");
    // A text, a zero, a fraction and a missing list are all refused. The missing list matters
    // most: taken as empty, it would remove every grant.
    for (const auto* bad :
         {R"({"case_ids":"1,2"})", R"({"case_ids":[0]})", R"({"case_ids":[1.5]})", R"({})"}) {
        EXPECT_EQ(save(bad).status, 422) << bad;
    }
    // Both sides are parsed and written out again, so spacing does not matter, but the order of
    // the ids does.
    EXPECT_EQ(json::serialize(json::parse(w.get(path).body)),
              json::serialize(json::parse("{\"case_ids\":[" + std::to_string(c[1]) + "," +
                                          std::to_string(c[2]) + "]}")));
    // An empty list is a valid save and clears the set. With his own grants gone, the cases he
    // sees below can only come from the firm.
    r = save(ids({}));
    EXPECT_EQ(counts(r), std::make_pair(std::int64_t{0}, std::int64_t{2}));

    // A firm without cases gets some; its count and its members follow.
    const auto firm = w.firms.at("Harrow Lindqvist Pike LLP");
    const auto firm_path = "/api/access/firms/" + std::to_string(firm) + "/cases";
    EXPECT_EQ(json::parse(w.get(firm_path).body).at("case_ids").as_array().size(), 0u);
    r = w.admin("PATCH", w.user_path(kNoFirm), json::serialize(json::object{{"org_id", firm}}));
    ASSERT_EQ(r.status, 200) << r.body;
    r = w.admin("PUT", firm_path, ids({c[0], c[3]}));
    EXPECT_EQ(counts(r), std::make_pair(std::int64_t{2}, std::int64_t{0}));
    EXPECT_EQ(w.cases_of(w.tokens.at(kNoFirm)), (std::set<std::int64_t>{c[0], c[3]}));
    const auto list4 = json::parse(w.get("/api/access/firms").body);
    for (const auto& f : list4.as_array()) {
        if (f.at("id").as_int64() != firm) continue;
        EXPECT_EQ(f.at("case_count").as_int64(), 2);
        EXPECT_EQ(f.at("member_count").as_int64(), 1);
    }
    EXPECT_EQ(w.get("/api/access/firms/999999/cases").status, 404);
}

TEST(AccessHttp, FirmsAreCreatedOncePerNameInAnyLetterCase) {
    World w;
    struct Case {
        std::string name;
        int status;
    };
    // The rows run in order, as the second needs the firm made by the first. Outer spaces are cut
    // off and letter case is ignored when names are compared, so "QUILL & MARSH llp" meets the
    // stored "Quill & Marsh LLP" and gets 409.
    const std::vector<Case> table = {
        {"  Quill & Marsh LLP ", 201}, {"QUILL & MARSH llp", 409}, {kFirstFirm, 409}, {"   ", 422},
        {std::string(201, 'a'), 422},  {"Tab\tFirm", 422},
    };
    for (const auto& c : table) {
        auto r =
            w.admin("POST", "/api/access/firms", json::serialize(json::object{{"name", c.name}}));
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.body;
        if (r.status == 201) {
            const auto f = json::parse(r.body);
            EXPECT_EQ(f.at("name"), "Quill & Marsh LLP");
            EXPECT_EQ(f.at("member_count").as_int64(), 0);
            EXPECT_EQ(f.at("case_count").as_int64(), 0);
            EXPECT_TRUE(f.at("is_active").as_bool());
        }
    }
    const auto firms = json::parse(w.get("/api/access/firms").body).as_array();
    EXPECT_EQ(firms.size(), 4u);  // the demo's two, the one without cases, the new one
}

TEST(AccessHttp, AnAccountLinkVoidsTheEarlierOnesAndWorksOnce) {
    World w;
    auto link = [&](const std::string& body) {
        auto r = w.admin("POST", w.user_path(kNoFirm, "/account-link"), body);
        EXPECT_EQ(r.status, 200) << r.body;
        const auto v = json::parse(r.body);
        const std::string url(v.at("url").as_string());
        EXPECT_NE(std::string(v.at("email_text").as_string()).find(url), std::string::npos);
        std::smatch m;
        // The token must be the last parameter of the link: the match takes everything after
        // `token=` up to the end and allows no `&` in it.
        const std::regex token("token=([^&]+)$");
        EXPECT_TRUE(std::regex_search(url, m, token)) << url;
        return std::make_pair(std::string(v.at("delivery_status").as_string()), std::string(m[1]));
    };
    const auto [mailed, first] = link(R"({"send_email":true,"purpose":"password_reset"})");
    EXPECT_EQ(mailed, "outbox");  // no mail transport here: written to the outbox folder
    // This link has another purpose than the first and still voids it, so an account has one
    // working link at a time whatever the link is for.
    const auto [copied, second] = link(R"({"send_email":false,"purpose":"invite"})");
    EXPECT_EQ(copied, "not_sent");
    EXPECT_EQ(w.server.get("/api/auth/password/setup/verify?token=" + first).status, 400);
    // Checking a link does not use it up, since the same token still sets the password in the next
    // step. The second attempt with it gets 400.
    ASSERT_EQ(w.server.get("/api/auth/password/setup/verify?token=" + second).status, 200);
    json::object set{{"token", second}, {"password", "a long enough passphrase"}};
    EXPECT_EQ(w.server.send("POST", "/api/auth/password/setup", json::serialize(set)).status, 200);
    EXPECT_EQ(w.server.send("POST", "/api/auth/password/setup", json::serialize(set)).status, 400);
    // The mailed one reached the outbox.
    bool in_outbox = false;
    for (const auto& f : std::filesystem::directory_iterator(w.server.data_dir() / "outbox")) {
        std::ifstream in(f.path());
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        // Any file in the folder may hold the message, so the flag stays true once the token is
        // found.
        in_outbox = in_outbox || text.find(first) != std::string::npos;
    }
    EXPECT_TRUE(in_outbox);
}

TEST(AccessHttp, ModelKeysAreSavedForEntitledRolesAndNeverShown) {
    World w;
    const std::string key = "sk-test-0123456789abcdef";
    const auto eleanor = w.tokens.at(kEleanor);
    struct Case {
        std::string who, target, body;
        int status;
    };
    // The first row sends a well-formed key, so only the role can be the reason for its 403. The
    // others come from an entitled account and fail on an unknown provider or on the key: too
    // short, with a space inside, 513 characters long, a number, or missing.
    const std::vector<Case> table = {
        {kTom, "/api/settings/api-keys/openai", R"({"api_key":"sk-abcdefgh"})", 403},
        {kEleanor, "/api/settings/api-keys/mistral", R"({"api_key":"sk-abcdefgh"})", 404},
        {kEleanor, "/api/settings/api-keys/openai", R"({"api_key":"short"})", 422},
        {kEleanor, "/api/settings/api-keys/openai", R"({"api_key":"sk-with space-123"})", 422},
        {kEleanor, "/api/settings/api-keys/openai",
         "{\"api_key\":\"" + std::string(513, 'k') + "\"}", 422},
        {kEleanor, "/api/settings/api-keys/openai", R"({"api_key":12345678})", 422},
        {kEleanor, "/api/settings/api-keys/openai", R"({})", 422},
    };
    for (const auto& c : table) {
        auto r = w.send("PUT", c.target, c.body, w.tokens.at(c.who));
        EXPECT_EQ(r.status, c.status) << c.who << " " << c.target << " " << c.body;
    }
    EXPECT_EQ(w.get("/api/settings/api-keys", kTom).status, 403);
    // Spaces around the key are accepted, unlike the space inside one in the table above. The
    // answer must not contain the key.
    auto r = w.send("PUT", "/api/settings/api-keys/openai",
                    json::serialize(json::object{{"api_key", " " + key + " "}}), eleanor);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.body.find(key), std::string::npos);
    auto status = json::parse(r.body);
    for (const auto* p : {"anthropic", "openai", "gemini", "xai"})
        ASSERT_TRUE(status.as_object().contains(p));
    EXPECT_EQ(status.at("openai").at("source"), "user");
    EXPECT_TRUE(status.at("openai").at("configured").as_bool());
    EXPECT_FALSE(status.at("xai").at("configured").as_bool());
    // Another user's status is their own.
    EXPECT_FALSE(json::parse(w.get("/api/settings/api-keys", kMarcus).body)
                     .at("openai")
                     .at("configured")
                     .as_bool());
    // The store holds it sealed only.
    for (const auto& f : std::filesystem::directory_iterator(w.server.data_dir())) {
        if (!f.is_regular_file()) continue;
        std::ifstream in(f.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(bytes.find(key), std::string::npos) << f.path();
    }
    // A null removes the saved key, while the empty object in the table is refused, so leaving the
    // field out cannot delete a key by accident.
    r = w.send("PUT", "/api/settings/api-keys/openai", R"({"api_key":null})", eleanor);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_FALSE(json::parse(r.body).at("openai").at("configured").as_bool());
}

}  // namespace

namespace {

// Whether the gateway takes the agent key: an initialize call answered 200.
bool key_works(const World& w, const std::string& key) {
    const std::string init =
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":)"
        R"("2025-06-18","capabilities":{},"clientInfo":{"name":"access-test","version":"1"}}})";
    // Any status but 200 counts as not working, whatever the cause. That is why the test below
    // first asserts that a key works and only then makes the change meant to end it.
    return http_request(w.server.port(), "POST", "/mcp", init,
                        {{"Authorization", "Bearer " + key},
                         {"Content-Type", "application/json"},
                         {"Accept", "application/json, text/event-stream"}})
               .status == 200;
}

TEST(AccessHttp, AccessChangesRevokeAgentKeysAsTheirKindSays) {
    World w;
    // A key that the user makes with their own token. The answer to its creation carries the
    // token, which is kept for the calls that follow.
    auto personal = [&](const std::string& email) {
        auto r =
            w.send("POST", "/api/portal/credentials", R"({"label":"laptop"})", w.tokens.at(email));
        EXPECT_EQ(r.status, 201) << r.body;
        return std::string(json::parse(r.body).at("token").as_string());
    };
    // A key that the administrator makes on behalf of a user. It acts for the same account but,
    // unlike a personal key, it outlasts a change of role.
    auto bound = [&](const std::string& email) {
        auto r = w.admin("POST", "/api/admin/mcp/users/" + w.ids.at(email) + "/credentials",
                         R"({"name":"Firm agent","scopes":["mcp:read","mcp:documents"]})");
        EXPECT_EQ(r.status, 201) << r.body;
        return std::string(json::parse(r.body).at("token").as_string());
    };
    // A role change ends the personal key only; the administrator's key for the user stays.
    const auto marcus_own = personal(kMarcus), marcus_bound = bound(kMarcus);
    ASSERT_TRUE(key_works(w, marcus_own));
    ASSERT_TRUE(key_works(w, marcus_bound));
    ASSERT_EQ(w.admin("PATCH", w.user_path(kMarcus), R"({"role":"viewer"})").status, 200);
    EXPECT_FALSE(key_works(w, marcus_own));
    EXPECT_TRUE(key_works(w, marcus_bound));
    // So does a firm change.
    const auto sofia_own = personal(kSofia);
    ASSERT_TRUE(key_works(w, sofia_own));
    // Taking the user out of the firm without naming another counts as a firm change too.
    ASSERT_EQ(w.admin("PATCH", w.user_path(kSofia), R"({"org_id":null})").status, 200);
    EXPECT_FALSE(key_works(w, sofia_own));
    // Deactivation and removal end every key of the account, for good.
    const auto tom_own = personal(kTom), tom_bound = bound(kTom);
    const auto eleanor_bound = bound(kEleanor);
    ASSERT_TRUE(key_works(w, tom_own));
    // Switched off and straight on again: the account is active when the keys are tried, so their
    // refusal shows that they were ended and not merely suspended.
    ASSERT_EQ(w.admin("PATCH", w.user_path(kTom), R"({"is_active":false})").status, 200);
    ASSERT_EQ(w.admin("PATCH", w.user_path(kTom), R"({"is_active":true})").status, 200);
    EXPECT_FALSE(key_works(w, tom_own));
    EXPECT_FALSE(key_works(w, tom_bound));
    // The kind of key that survives a role change is tried on purpose, to show that removing the
    // account ends it too.
    ASSERT_TRUE(key_works(w, eleanor_bound));
    ASSERT_EQ(w.admin("DELETE", w.user_path(kEleanor)).status, 204);
    EXPECT_FALSE(key_works(w, eleanor_bound));
}

}  // namespace
