// Agent keys and the MCP gateway over HTTP against the real binary: issuing, scopes, revocation,
// deletion, the unused-test clean-up and its restore, the token kept only as a hash, and the
// gateway's session, origin and JSON-RPC rules.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/json.hpp>
#include <fstream>
#include <set>
#include <sstream>

#include "agents/keys_store.hpp"
#include "store/database.hpp"
#include "support/demo_users.hpp"
#include "support/server_process.hpp"
#include "util/crypto.hpp"

using namespace merid::test;
namespace json = boost::json;
namespace fs = std::filesystem;

namespace {

// Runs the tests against one server process that the fixture starts once, with a bearer token
// cached for each seeded account. REST calls go through the fixture's send, gateway calls through
// Mcp, and several tests open the server's SQLite file themselves to see what was really stored.
// Since the tests share that database, they compare with counts taken beforehand or look for their
// own ids. The last test starts its own process, because it needs a debug log and a directory it
// can search after shutdown. An answer that is no JSON object becomes an empty object here, so a
// later at() throws and fails the test.
json::object body_of(const HttpResult& r) {
    boost::system::error_code ec;
    auto v = json::parse(r.body, ec);
    if (ec || !v.is_object()) return {};
    return v.as_object();
}

// Finds the id by email in the user list, which the given token must be allowed to read. The id
// comes back as text for use in URL paths: a string id without its quotes, a number as its digits.
// A missing user is recorded as a failure, but the test runs on with "0".
std::string user_id_of(const ServerProcess& s, const std::string& token, const std::string& email) {
    const auto r = s.get("/api/access/users", token);
    const auto users = json::parse(r.body);
    for (const auto& u : users.as_array()) {
        if (u.at("email").as_string() != email) continue;
        const auto& id = u.at("id");
        return id.is_string() ? std::string(id.as_string()) : json::serialize(id);
    }
    ADD_FAILURE() << "user not listed: " << email;
    return "0";
}

// One MCP conversation with the gateway over plain HTTP.
struct Mcp {
    // Held by reference, so the server must outlive the conversation. The tests fill this struct
    // by position: server, key, session.
    const ServerProcess& server;
    std::string key;
    // Empty until initialize() has run; while it is empty, post() leaves the session header out.
    std::string session;

    // The defaults are added with emplace, which keeps an entry that is already there, so a header
    // passed by the caller wins over the default of the same name. The map compares names by exact
    // case.
    HttpResult post(const std::string& body,
                    std::map<std::string, std::string> headers = {}) const {
        headers.emplace("Authorization", "Bearer " + key);
        headers.emplace("Content-Type", "application/json");
        headers.emplace("Accept", "application/json, text/event-stream");
        if (!session.empty()) headers.emplace("Mcp-Session-Id", session);
        return http_request(server.port(), "POST", "/mcp", body, headers);
    }
    // Opens a session and keeps its id for the calls that follow. The version is pasted into the
    // JSON unescaped, so it must not hold quotes or backslashes. The session header is read
    // whatever the status, which is why callers check the returned status first.
    HttpResult initialize(const std::string& version = "2025-06-18") {
        const auto r =
            post(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{)"
                 R"("protocolVersion":")" +
                 version + R"(","capabilities":{},"clientInfo":{"name":"t","version":"1"}}})");
        session = r.header("mcp-session-id");
        return r;
    }
    // Needs both a live key and a live session, which makes it the probe used after a revocation,
    // a role change or the end of a session.
    HttpResult tools_list() const {
        return post(R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})");
    }
};

class AgentKeysHttp : public ::testing::Test {
protected:
    // Runs once for the whole suite. Every seeded account is logged in up front, so the tests can
    // name a caller by email alone.
    static void SetUpTestSuite() {
        merid::server::util::crypto_init();
        server_ = new ServerProcess(true);
        for (const auto& c : server_->credentials()) (*tokens_)[c.email] = server_->login(c);
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    // Throws for an email that was not among the seeded credentials, so a mistyped account fails
    // the test instead of sending a call without a token.
    static const std::string& token(const std::string& email) { return tokens_->at(email); }

    // The caller is given as an email and turned into its token here. The order of arguments
    // differs from the server's own send, which takes the body before the token.
    HttpResult send(const std::string& method, const std::string& target, const std::string& who,
                    const std::string& body = "") const {
        return server_->send(method, target, body, token(who));
    }
    // Issues an operator key with the label; returns the issue answer.
    json::object issue_operator(const std::string& name) const {
        const auto r = send("POST", "/api/admin/mcp/operator-credentials", kAdmin,
                            json::serialize(json::object{{"name", name}}));
        // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and cannot
        // be used in a function that returns one. If issuing fails, the caller's at("token")
        // throws on the answer.
        EXPECT_EQ(r.status, 201) << r.body;
        return body_of(r);
    }

    static ServerProcess* server_;
    static std::map<std::string, std::string>* tokens_;
};

ServerProcess* AgentKeysHttp::server_ = nullptr;
// Allocated before any test runs, so the suite set-up can fill it straight away.
std::map<std::string, std::string>* AgentKeysHttp::tokens_ = new std::map<std::string, std::string>;

TEST_F(AgentKeysHttp, PersonalKeysBelongToTheirOwnerOnly) {
    // A label of blanks is accepted on the personal route and replaced by the default name checked
    // below. The admin route for user-bound keys answers a blank name with 422 instead.
    const auto r = send("POST", "/api/portal/credentials", kEleanor, R"({"label":"   "})");
    ASSERT_EQ(r.status, 201) << r.body;
    const auto issued = body_of(r);
    const std::string tok(issued.at("token").as_string());
    EXPECT_EQ(tok.rfind("mrd_", 0), 0u);
    // 32 bytes are 256 bits; at 6 bits a character that takes 43 characters without padding, and
    // "mrd_" adds 4, giving 47.
    EXPECT_EQ(tok.size(), 4u + 43u) << "32 random bytes as unpadded base64url";
    const auto& cred = issued.at("credential").as_object();
    EXPECT_EQ(cred.at("name"), "My local agent");
    // The shown prefix is "mrd_" plus the first 8 random characters, which leaves 35 characters
    // that no list may reveal.
    EXPECT_EQ(cred.at("token_prefix").as_string(), tok.substr(0, 12));
    // JSON arrays compare in order, so this also fixes the order in which the scopes are reported.
    EXPECT_EQ(cred.at("scopes"), (json::array{"mcp:read", "mcp:documents"}));
    EXPECT_EQ(cred.at("is_active"), true);
    const auto& conn = issued.at("connection").as_object();
    EXPECT_EQ(conn.at("auth_header").as_string(), "Authorization: Bearer " + tok);
    EXPECT_NE(std::string(conn.at("gateway_url").as_string()).find("/mcp"), std::string::npos);
    for (const char* client : {"claude", "codex", "perplexity", "generic"}) {
        EXPECT_FALSE(conn.at(client).as_array().empty()) << client;
    }
    const auto id = std::to_string(cred.at("id").as_int64());

    const auto mine = send("GET", "/api/portal/credentials", kEleanor);
    EXPECT_NE(mine.body.find("\"id\":" + id), std::string::npos);
    EXPECT_EQ(mine.body.find(tok), std::string::npos) << "a list never holds the token";
    const auto theirs = send("GET", "/api/portal/credentials", kMarcus);
    // The comma ends the number, so an id of 4 is not mistaken for the start of 41.
    EXPECT_EQ(theirs.body.find("\"id\":" + id + ","), std::string::npos);

    // Another user's key is unknown to them; the owner's revocation takes at once.
    const auto other = send("POST", "/api/portal/credentials/" + id + "/revoke", kMarcus);
    // 404 rather than 403, so the answer does not tell Marcus that a key with this id exists.
    EXPECT_EQ(other.status, 404) << other.body;
    const auto own = send("POST", "/api/portal/credentials/" + id + "/revoke", kEleanor);
    ASSERT_EQ(own.status, 200) << own.body;
    EXPECT_EQ(body_of(own).at("is_active"), false);
    // The revoked key cannot even open a session: the refusal comes at initialize, before any
    // session id is involved.
    Mcp mcp{*server_, tok, ""};
    EXPECT_EQ(mcp.initialize().status, 401);
}

// Each kind of key has one exact set of scopes. The order in the request does not matter, as the
// first row shows, but asking for fewer or for more is refused rather than trimmed. Personal and
// user-bound keys carry two scopes, operator keys also mcp:portfolio.
TEST_F(AgentKeysHttp, ScopesAreFixedPerKindOfKey) {
    const auto marcus = user_id_of(*server_, token(kAdmin), kMarcus);
    struct Case {
        const char* what;
        // Holds the user id for the user-bound rows, so the table can only be built after the
        // lookup above.
        std::string target;
        std::string who;
        std::string body;
        int status;
    };
    const std::vector<Case> cases = {
        {"personal, its own scopes", "/api/portal/credentials", kEleanor,
         R"({"label":"a","scopes":["mcp:documents","mcp:read"]})", 201},
        {"personal, portfolio asked", "/api/portal/credentials", kEleanor,
         R"({"label":"a","scopes":["mcp:read","mcp:documents","mcp:portfolio"]})", 422},
        {"personal, fewer", "/api/portal/credentials", kEleanor,
         R"({"label":"a","scopes":["mcp:read"]})", 422},
        {"user-bound, its scopes", "/api/admin/mcp/users/" + marcus + "/credentials", kAdmin,
         R"({"name":"Marcus laptop","scopes":["mcp:read","mcp:documents"]})", 201},
        {"user-bound, portfolio asked", "/api/admin/mcp/users/" + marcus + "/credentials", kAdmin,
         R"({"name":"Marcus laptop","scopes":["mcp:read","mcp:documents","mcp:portfolio"]})", 422},
        {"user-bound, blank name", "/api/admin/mcp/users/" + marcus + "/credentials", kAdmin,
         R"({"name":"  "})", 422},
        {"user-bound, unknown user", "/api/admin/mcp/users/999999/credentials", kAdmin,
         R"({"name":"x"})", 404},
        {"operator, its scopes", "/api/admin/mcp/operator-credentials", kAdmin,
         R"({"name":"Intake agent","scopes":["mcp:read","mcp:documents","mcp:portfolio"]})", 201},
        {"operator, not a list", "/api/admin/mcp/operator-credentials", kAdmin,
         R"({"name":"Intake agent","scopes":"mcp:read"})", 422},
        {"operator, user set", "/api/admin/mcp/operator-credentials", kAdmin,
         R"({"name":"Intake agent","scopes":["mcp:read","mcp:documents"]})", 422},
    };
    for (const auto& c : cases) {
        const auto r = send("POST", c.target, c.who, c.body);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
        // Every refusal must also explain itself: the body has to be a JSON object with a "detail"
        // field.
        if (r.status >= 400) {
            EXPECT_TRUE(body_of(r).contains("detail")) << c.what;
        }
    }
}

TEST_F(AgentKeysHttp, RevokingStopsTheNextGatewayCallAndOnlyRevokedKeysDelete) {
    const auto marcus = user_id_of(*server_, token(kAdmin), kMarcus);
    const auto r = send("POST", "/api/admin/mcp/users/" + marcus + "/credentials", kAdmin,
                        R"({"name":"Marcus desktop"})");
    ASSERT_EQ(r.status, 201) << r.body;
    const auto issued = body_of(r);
    const auto id = std::to_string(issued.at("credential").at("id").as_int64());
    Mcp mcp{*server_, std::string(issued.at("token").as_string()), ""};
    // Both calls must succeed while the key is active; otherwise the 401 further down would not
    // prove that the revocation caused it.
    ASSERT_EQ(mcp.initialize().status, 200);
    ASSERT_EQ(mcp.tools_list().status, 200);

    // An active key cannot be deleted. It has to be revoked first, and the same request succeeds
    // with 204 once that is done.
    const auto del_active = send("DELETE", "/api/admin/mcp/credentials/" + id, kAdmin);
    EXPECT_EQ(del_active.status, 409) << del_active.body;

    const auto rev = send("POST", "/api/admin/mcp/credentials/" + id + "/revoke", kAdmin);
    ASSERT_EQ(rev.status, 200) << rev.body;
    EXPECT_EQ(body_of(rev).at("is_active"), false);
    // Uses the session opened before the revocation, which shows that the key is checked on each
    // call and not just when the session starts.
    const auto after = mcp.tools_list();
    EXPECT_EQ(after.status, 401) << after.body;
    EXPECT_NE(after.header("www-authenticate").find("Bearer"), std::string::npos);

    const auto restore = send("POST", "/api/admin/mcp/credentials/" + id + "/restore", kAdmin);
    EXPECT_EQ(restore.status, 409) << "a key revoked by hand is not turned back on";

    const auto del = send("DELETE", "/api/admin/mcp/credentials/" + id, kAdmin);
    EXPECT_EQ(del.status, 204) << del.body;
    const auto list = send("GET", "/api/admin/mcp/users/" + marcus + "/credentials", kAdmin);
    EXPECT_EQ(list.body.find("\"id\":" + id + ","), std::string::npos);
    // A second delete finds nothing, so a deleted key is answered like one that never existed.
    EXPECT_EQ(send("DELETE", "/api/admin/mcp/credentials/" + id, kAdmin).status, 404);

    // The usage history stays with the deleted key.
    merid::server::store::Connection db(server_->data_dir() / "merid.sqlite3");
    // The two calls that succeeded, initialize and tools/list, must still be counted after the
    // deletion. The lower bound leaves open whether the refused call is logged as well.
    EXPECT_GE(merid::server::agents::call_count(db, std::stoll(id)), 2);
}

// A key acts with its owner's live account at every call: a role change narrows a user-bound
// key's tools and revokes the owner's personal keys; deactivation stops the rest.
TEST_F(AgentKeysHttp, KeysFollowTheirOwnersLiveAccount) {
    // The account ends this test as a deactivated viewer on the shared server, so other tests in
    // the suite must not depend on it.
    const std::string daniel_email = "daniel.kessler@castellanobrandt.example";
    const auto daniel = user_id_of(*server_, token(kAdmin), daniel_email);
    const auto bound = body_of(send("POST", "/api/admin/mcp/users/" + daniel + "/credentials",
                                    kAdmin, R"({"name":"Daniel's agent"})"));
    // An empty object is enough for a personal key; the label is optional. This key and the
    // admin-issued one belong to the same person, so any difference below comes from the kind of
    // key.
    const auto personal = body_of(send("POST", "/api/portal/credentials", daniel_email, "{}"));
    Mcp by_admin{*server_, std::string(bound.at("token").as_string()), ""};
    Mcp own{*server_, std::string(personal.at("token").as_string()), ""};
    ASSERT_EQ(by_admin.initialize().status, 200);
    ASSERT_EQ(own.initialize().status, 200);
    // Collects the names from a tools/list answer. An answer that carries an error has no
    // "result", so at() throws and the test fails instead of seeing an empty set.
    auto tool_names = [](const HttpResult& r) {
        std::set<std::string> out;
        const auto body = body_of(r);
        for (const auto& t : body.at("result").at("tools").as_array()) {
            out.insert(std::string(t.at("name").as_string()));
        }
        return out;
    };
    // Taken before the demotion, so that the missing tool afterwards can be put down to the role
    // change.
    EXPECT_EQ(tool_names(by_admin.tools_list()).count("ask_question"), 1u);

    const auto demoted =
        send("PATCH", "/api/access/users/" + daniel, kAdmin, R"({"role":"viewer"})");
    ASSERT_EQ(demoted.status, 200) << demoted.body;
    // No new initialize in between: the open session gets the narrower list at its next call. The
    // user-bound key survives the role change and only loses what the new role may not do.
    const auto narrowed = tool_names(by_admin.tools_list());
    EXPECT_EQ(narrowed.count("ask_question"), 0u) << "a viewer may not ask";
    EXPECT_EQ(narrowed.count("list_cases"), 1u);
    EXPECT_EQ(own.tools_list().status, 401) << "a role change revokes personal keys";

    // Deactivation reaches further than the role change, since it also stops the key that an
    // administrator issued.
    const auto off = send("PATCH", "/api/access/users/" + daniel, kAdmin, R"({"is_active":false})");
    ASSERT_EQ(off.status, 200) << off.body;
    EXPECT_EQ(by_admin.tools_list().status, 401);
}

// A question through the gateway leaves nothing behind but its call-log row: no conversation,
// and neither the question nor the arguments anywhere in the store.
TEST_F(AgentKeysHttp, AQuestionIsAnsweredAndNothingOfItIsStored) {
    const auto issued = issue_operator("Retention check");
    Mcp mcp{*server_, std::string(issued.at("token").as_string()), ""};
    ASSERT_EQ(mcp.initialize().status, 200);
    merid::server::store::Connection db(server_->data_dir() / "merid.sqlite3");
    // Prepares a fresh statement for each call, so every count reflects what the server has
    // committed by then. The single row must be stepped to before its column is read.
    auto count = [&](const char* sql) {
        auto st = db.prepare(sql);
        st.step();
        return st.get_int(0);
    };
    const auto conversations = count("SELECT count(*) FROM chat_conversations");
    const auto messages = count("SELECT count(*) FROM chat_messages");
    // The invented word stands out from ordinary case text, so finding it in a file means that the
    // question was written there. The sentence is pasted into the JSON below unescaped and must
    // stay free of quotes and backslashes.
    const std::string question = "Who inspected the quokkafeather ladder before the fall?";
    const auto r = mcp.post(R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{)"
                            R"("name":"ask_question","arguments":{"question":")" +
                            question + R"("}}})");
    ASSERT_EQ(r.status, 200) << r.body;
    const auto result = body_of(r).at("result").as_object();
    // A tool that fails can still answer with HTTP 200 and report the failure in isError, so the
    // status alone would not show that the question was answered.
    EXPECT_EQ(result.at("isError"), false) << r.body;
    // The tool's result is itself JSON, carried as text inside the first content item, hence the
    // second parse.
    const auto answer =
        json::parse(result.at("content").as_array().at(0).at("text").as_string()).as_object();
    EXPECT_FALSE(std::string(answer.at("answer").as_string()).empty());
    EXPECT_TRUE(answer.at("receipt").is_object());
    EXPECT_EQ(count("SELECT count(*) FROM chat_conversations"), conversations);
    EXPECT_EQ(count("SELECT count(*) FROM chat_messages"), messages);
    // Searches the raw bytes of every file at the top level of the data directory, not just the
    // tables counted above. That covers other tables, the call log and any journal file SQLite
    // keeps beside the database.
    for (const auto& e : fs::directory_iterator(server_->data_dir())) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        EXPECT_EQ(ss.str().find("quokkafeather"), std::string::npos) << e.path();
    }
}

TEST_F(AgentKeysHttp, LastUseIsWrittenAtMostOnceAMinute) {
    const auto issued = issue_operator("Docket watcher");
    const auto id = issued.at("credential").at("id").as_int64();
    Mcp mcp{*server_, std::string(issued.at("token").as_string()), ""};
    // Returns the field as serialized JSON: the text null for a key never used, otherwise its
    // timestamp. A key that is not listed gives "missing", which fails the first check instead of
    // passing for unused.
    auto last_used = [&] {
        const auto list = body_of(send("GET", "/api/admin/mcp/operator-credentials", kAdmin));
        for (const auto& k : list.at("credentials").as_array()) {
            if (k.at("id").as_int64() == id) return json::serialize(k.at("last_used_at"));
        }
        return std::string("missing");
    };
    EXPECT_EQ(last_used(), "null");
    ASSERT_EQ(mcp.initialize().status, 200);
    const auto first = last_used();
    EXPECT_NE(first, "null");
    // Both calls follow the first use directly, well within the same minute, so the stored time
    // has to stay exactly as it was.
    ASSERT_EQ(mcp.tools_list().status, 200);
    ASSERT_EQ(mcp.tools_list().status, 200);
    EXPECT_EQ(last_used(), first);
    merid::server::store::Connection db(server_->data_dir() / "merid.sqlite3");
    // One initialize and two tools/list make 3. The log counts calls that the once-a-minute rule
    // leaves out of the last-use time, and the admin listings made in between do not count.
    EXPECT_EQ(merid::server::agents::call_count(db, id), 3) << "every call is logged";
}

// Which keys the unused-test clean-up takes: never used, tied to no firm, labelled like a test
// key. The preview counts what it leaves alone.
TEST_F(AgentKeysHttp, UnusedTestCleanupTakesOnlyUnusedUnassignedTestKeys) {
    const auto before =
        body_of(send("GET", "/api/admin/mcp/credentials/unused-test/preview", kAdmin));
    // Keys left by other tests may already qualify or be skipped, so these starting counts are
    // noted and only the differences are checked.
    const auto base_qualifying = before.at("qualifying_count").as_int64();
    const auto base_revoked = before.at("skipped").at("already_revoked").as_int64();
    const auto base_in_use = before.at("skipped").at("in_use").as_int64();

    struct Key {
        const char* label;
        bool operator_key;  // else bound to a user of a firm
        bool used;
        bool revoked;
        // The expected outcome: the preview lists the key, and the clean-up revokes it.
        bool taken;
    };
    // Two rows are taken, one counts as in use and one as already revoked, which gives the +2, +1
    // and +1 below. "Contest review agent" holds the letters "test" inside a longer word, so it
    // guards against plain substring matching.
    const std::vector<Key> keys = {
        {"e2e key 41", true, false, false, true},
        {"Playwright run 7", true, false, false, true},
        {"test-ci", true, true, false, false},                // used
        {"ci_smoke 2", true, false, true, false},             // already revoked
        {"Contest review agent", true, false, false, false},  // not a test label
        {"e2e attorney", false, false, false, false},         // tied to a firm
    };
    const auto eleanor = user_id_of(*server_, token(kAdmin), kEleanor);
    // Keyed by label, so the labels in the table must be unique or a later key would replace an
    // earlier one.
    std::map<std::string, std::int64_t> ids;
    for (const auto& k : keys) {
        json::object issued;
        if (k.operator_key) {
            issued = issue_operator(k.label);
        } else {
            issued = body_of(send("POST", "/api/admin/mcp/users/" + eleanor + "/credentials",
                                  kAdmin, json::serialize(json::object{{"name", k.label}})));
        }
        const auto id = issued.at("credential").at("id").as_int64();
        ids[k.label] = id;
        if (k.used) {
            Mcp mcp{*server_, std::string(issued.at("token").as_string()), ""};
            // Opening a session already counts as use; no tool has to be called.
            ASSERT_EQ(mcp.initialize().status, 200);
        }
        if (k.revoked) {
            ASSERT_EQ(
                send("POST", "/api/admin/mcp/credentials/" + std::to_string(id) + "/revoke", kAdmin)
                    .status,
                200);
        }
    }
    const auto preview =
        body_of(send("GET", "/api/admin/mcp/credentials/unused-test/preview", kAdmin));
    EXPECT_EQ(preview.at("qualifying_count").as_int64(), base_qualifying + 2);
    EXPECT_EQ(preview.at("skipped").at("already_revoked").as_int64(), base_revoked + 1);
    EXPECT_EQ(preview.at("skipped").at("in_use").as_int64(), base_in_use + 1);
    std::set<std::int64_t> listed;
    for (const auto& c : preview.at("credentials").as_array()) listed.insert(c.at("id").as_int64());
    for (const auto& k : keys) {
        // Checks both directions: a key that should be taken must be listed, and any other must
        // not be.
        EXPECT_EQ(listed.count(ids[k.label]) == 1, k.taken) << k.label;
    }

    const auto run = body_of(send("POST", "/api/admin/mcp/credentials/unused-test/revoke", kAdmin));
    // The run must revoke just as many keys as the preview announced, including those that
    // qualified before this test.
    EXPECT_EQ(run.at("revoked_count").as_int64(), base_qualifying + 2);
    const auto ops = body_of(send("GET", "/api/admin/mcp/operator-credentials", kAdmin));
    for (const auto& c : ops.at("credentials").as_array()) {
        for (const auto& k : keys) {
            // This list holds operator keys, so the firm-bound "e2e attorney" is not compared
            // here; the preview check above covers it.
            if (c.at("id").as_int64() != ids[k.label]) continue;
            // A key stays active if it was neither taken nor revoked by hand. "e2e key 41" ends
            // inactive but restorable, "ci_smoke 2" inactive and not restorable, and "test-ci"
            // still active.
            EXPECT_EQ(c.at("is_active").as_bool(), !k.taken && !k.revoked) << k.label;
            EXPECT_EQ(c.at("can_restore").as_bool(), k.taken) << k.label;
        }
    }
    // Running it again finds nothing, because keys that are already revoked no longer qualify.
    EXPECT_EQ(body_of(send("POST", "/api/admin/mcp/credentials/unused-test/revoke", kAdmin))
                  .at("revoked_count")
                  .as_int64(),
              0);

    // "Turn back on" restores a key the clean-up switched off.
    const auto id = std::to_string(ids["e2e key 41"]);
    const auto back = send("POST", "/api/admin/mcp/credentials/" + id + "/restore", kAdmin);
    ASSERT_EQ(back.status, 200) << back.body;
    EXPECT_EQ(body_of(back).at("is_active"), true);
}

TEST_F(AgentKeysHttp, GatewayHoldsItsSessionOriginAndMessageRules) {
    // Two keys of the same kind, so when B is refused on A's session the cause is the session's
    // owner and not a difference in scopes.
    const auto a = issue_operator("Gateway rules A");
    const auto b = issue_operator("Gateway rules B");
    Mcp mcp{*server_, std::string(a.at("token").as_string()), ""};
    // An older version that the gateway supports is answered with that same version, not with the
    // newest.
    const auto init = mcp.initialize("2025-03-26");
    ASSERT_EQ(init.status, 200) << init.body;
    EXPECT_EQ(body_of(init).at("result").at("protocolVersion"), "2025-03-26");
    ASSERT_FALSE(mcp.session.empty());
    {
        // A separate conversation, so the session held by mcp is not replaced and the table below
        // can go on using it.
        Mcp other{*server_, std::string(a.at("token").as_string()), ""};
        EXPECT_EQ(body_of(other.initialize("1999-01-01")).at("result").at("protocolVersion"),
                  "2025-06-18")
            << "an unknown version is answered with the newest";
    }

    struct Case {
        const char* what;
        // The value "none" sends the request without an Authorization header, which differs from
        // sending an unknown key.
        std::string key;      // empty: mcp's own
        std::string session;  // "-": none; empty: mcp's own
        std::map<std::string, std::string> headers;
        std::string body;
        int status;
        int rpc_code;  // 0: none expected
    };
    const std::string b_key(b.at("token").as_string());
    // Two layers of errors. When the message is sound but its method, tool or arguments are wrong,
    // HTTP stays 200 and the JSON-RPC error carries the code: -32601 for an unknown method, -32602
    // for bad parameters. When the message itself, the session, the origin or the key is refused,
    // the HTTP status changes too. A notification has no id and so gets 202 with no result.
    const std::vector<Case> cases = {
        {"tools/list", "", "", {}, R"({"jsonrpc":"2.0","id":5,"method":"tools/list"})", 200, 0},
        {"unknown method",
         "",
         "",
         {},
         R"({"jsonrpc":"2.0","id":5,"method":"resources/list"})",
         200,
         -32601},
        {"unknown tool",
         "",
         "",
         {},
         R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":"delete_case"}})",
         200,
         -32602},
        {"bad argument",
         "",
         "",
         {},
         R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":"get_case","arguments":{"case_id":"one"}}})",
         200,
         -32602},
        {"stray argument",
         "",
         "",
         {},
         R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":"list_cases","arguments":{"sql":"1"}}})",
         200,
         -32602},
        {"not JSON", "", "", {}, R"({"jsonrpc":"2.0",)", 400, -32700},
        {"a batch", "", "", {}, R"([{"jsonrpc":"2.0","id":5,"method":"ping"}])", 400, -32600},
        {"notification",
         "",
         "",
         {},
         R"({"jsonrpc":"2.0","method":"notifications/initialized"})",
         202,
         0},
        {"no session", "", "-", {}, R"({"jsonrpc":"2.0","id":5,"method":"ping"})", 400, -32600},
        {"unknown session",
         "",
         "00000000-0000-4000-8000-000000000000",
         {},
         R"({"jsonrpc":"2.0","id":5,"method":"ping"})",
         404,
         -32600},
        {"another key's session",
         b_key,
         "",
         {},
         R"({"jsonrpc":"2.0","id":5,"method":"ping"})",
         404,
         -32600},
        {"foreign origin",
         "",
         "",
         {{"Origin", "https://evil.example"}},
         R"({"jsonrpc":"2.0","id":5,"method":"ping"})",
         403,
         0},
        {"unsupported protocol header",
         "",
         "",
         {{"MCP-Protocol-Version", "2020-01-01"}},
         R"({"jsonrpc":"2.0","id":5,"method":"ping"})",
         400,
         -32600},
        {"no key", "none", "", {}, R"({"jsonrpc":"2.0","id":5,"method":"ping"})", 401, 0},
        {"unknown key",
         "mrd_notakey",
         "",
         {},
         R"({"jsonrpc":"2.0","id":5,"method":"ping"})",
         401,
         0},
    };
    for (const auto& c : cases) {
        // Empty fields fall back to mcp's own key and session, so each row names only what it
        // changes. The "-" is first copied like a real session id and then cleared, which makes
        // post() leave the header out.
        Mcp call{*server_, c.key.empty() ? mcp.key : c.key,
                 c.session.empty() ? mcp.session : c.session};
        if (c.session == "-") call.session.clear();
        HttpResult r;
        // Built by hand because post() always adds an Authorization header. The session sent is
        // valid, so the 401 comes from the missing key alone.
        if (c.key == "none") {
            r = http_request(
                server_->port(), "POST", "/mcp", c.body,
                {{"Content-Type", "application/json"}, {"Mcp-Session-Id", mcp.session}});
        } else {
            r = call.post(c.body, c.headers);
        }
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
        if (c.status == 401) {
            EXPECT_NE(r.header("www-authenticate").find("Bearer"), std::string::npos) << c.what;
        }
        if (c.rpc_code != 0) {
            const auto o = body_of(r);
            // ASSERT, since the code cannot be read without an error object. It ends the test at
            // this row, whereas a wrong status only records a failure and lets the remaining rows
            // run.
            ASSERT_TRUE(o.contains("error")) << c.what << ": " << r.body;
            EXPECT_EQ(o.at("error").at("code").as_int64(), c.rpc_code) << c.what;
        }
    }
    // The call passes no token and still gets 405 rather than 401.
    EXPECT_EQ(server_->get("/mcp").status, 405) << "no server-sent stream is offered";

    // DELETE ends the session: the next call with it is unknown.
    const auto end =
        http_request(server_->port(), "DELETE", "/mcp", "",
                     {{"Authorization", "Bearer " + mcp.key}, {"Mcp-Session-Id", mcp.session}});
    EXPECT_EQ(end.status, 204);
    // Still the right key, now with an ended session, and the answer is the same 404 as for a
    // session id that never existed.
    EXPECT_EQ(mcp.tools_list().status, 404);
}

// A seeded service started directly, logging at debug level into a file of its data directory.
class TalkativeServer {
public:
    explicit TalkativeServer(const fs::path& dir) : dir_(dir) {
        const auto bin = server_binary().string();
        // Port 0 lets the system pick a free port, which the service writes to the port file so
        // the loop below can learn it.
        std::vector<std::string> args = {bin,
                                         "--data-dir",
                                         (dir / "data").string(),
                                         "--listen",
                                         "127.0.0.1:0",
                                         "--port-file",
                                         (dir / "port").string(),
                                         "--seed",
                                         "demo",
                                         "--seed-cases",
                                         "4",
                                         "--log-level",
                                         "debug"};
        // These pointers refer into the strings of args, so args must not change or go away before
        // the spawn. The list has to end with a null pointer.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::string secret = std::string("MERID_JWT_SECRET=") + kTestJwtSecret;
        // The child gets this one variable and nothing else from the test's environment, so
        // settings on the machine cannot influence it.
        char* envp[] = {secret.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const auto log = (dir / "service.log").string();
        // Standard output goes to the log first, then standard error is made a copy of it. The
        // actions run in this order; reversed, standard error would end up on the test's own
        // output. Sharing one open file also keeps the two streams from overwriting each other.
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        // posix_spawn returns an error number instead of setting errno. A pid of -1 makes both the
        // waiting loop and stop() do nothing.
        if (posix_spawn(&pid_, bin.c_str(), &actions, nullptr, argv.data(), envp) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // Up to 600 tries, 100 ms apart, so about a minute. The file is reopened on each try
        // because it may not exist yet. If no port appears, port_ stays 0 and the test's first
        // assertion fails.
        for (int i = 0; i < 600 && pid_ > 0; ++i) {
            std::ifstream in(dir / "port");
            int p = 0;
            if (in >> p && p > 0) {
                port_ = static_cast<std::uint16_t>(p);
                break;
            }
            ::usleep(100000);
        }
    }
    ~TalkativeServer() { stop(); }
    // Waits until the process has exited, so its files no longer change once this returns.
    // Resetting pid_ makes a second call harmless, which matters because the destructor calls it
    // again after an explicit stop.
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    std::uint16_t port() const { return port_; }
    // Reads the second tab-separated field of the line that starts with the admin's email. The tab
    // in the prefix keeps a longer address with the same beginning from matching. Without another
    // tab after the password, the rest of the line is taken; without a matching line, the result
    // is empty.
    std::string admin_password() const {
        std::ifstream in(dir_ / "data" / "initial-credentials.txt");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind(kAdmin + "\t", 0) == 0) {
                const auto a = line.find('\t') + 1;
                return line.substr(a, line.find('\t', a) - a);
            }
        }
        return {};
    }

private:
    fs::path dir_;
    // Positive only while there is a child to stop and wait for.
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
};

// The plaintext key is in the issue answer and nowhere else: not in the store's files, not in
// the service's debug log, not in later answers.
TEST(AgentKeyTokenHttp, TheTokenIsKeptOnlyAsItsHash) {
    // This test does not use the fixture, so it cannot count on the suite set-up having done this
    // when it runs alone.
    merid::server::util::crypto_init();
    const auto dir = make_temp_dir("merid-agent-token");
    // Declared outside the block, because it is needed for the search after the server is gone.
    std::string token;
    {
        TalkativeServer server(dir);
        ASSERT_GT(server.port(), 0) << "the service started";
        const auto login = http_request(
            server.port(), "POST", "/api/auth/login",
            json::serialize(json::object{{"email", kAdmin}, {"password", server.admin_password()}}),
            {{"Content-Type", "application/json"}});
        ASSERT_EQ(login.status, 200) << login.body;
        const std::string admin(body_of(login).at("access_token").as_string());
        const std::map<std::string, std::string> auth = {{"Authorization", "Bearer " + admin},
                                                         {"Content-Type", "application/json"}};
        const auto r = http_request(server.port(), "POST", "/api/admin/mcp/operator-credentials",
                                    R"({"name":"Token check"})", auth);
        ASSERT_EQ(r.status, 201) << r.body;
        token = std::string(body_of(r).at("token").as_string());

        std::map<std::string, std::string> h = {{"Authorization", "Bearer " + token},
                                                {"Content-Type", "application/json"}};
        const auto init = http_request(
            server.port(), "POST", "/mcp",
            R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})",
            h);
        ASSERT_EQ(init.status, 200) << init.body;
        // Added to the same header map, so the tool call below carries key and session together.
        h["Mcp-Session-Id"] = init.header("mcp-session-id");
        const auto call = http_request(
            server.port(), "POST", "/mcp",
            R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"list_cases"}})", h);
        EXPECT_EQ(call.status, 200);
        for (const char* target : {"/api/admin/mcp/operator-credentials",
                                   "/api/admin/mcp/credentials/unused-test/preview"}) {
            const auto later = http_request(server.port(), "GET", target, "", auth);
            EXPECT_EQ(later.status, 200) << target;
            // Searches for the token from its 13th character on, since these lists may show the
            // 12-character prefix.
            EXPECT_EQ(later.body.find(token.substr(12)), std::string::npos) << target;
        }
        merid::server::store::Connection db(dir / "data" / "merid.sqlite3");
        // Shows that the key really reached this database, so the search for the plaintext below
        // is made in the place where a trace would be.
        EXPECT_TRUE(merid::server::agents::key_by_hash(db, merid::server::util::sha256_hex(token)))
            << "the store finds the key by its hash";
        // Stopped before the search, so that what the service writes while shutting down is
        // covered as well.
        server.stop();
    }
    ASSERT_FALSE(token.empty());
    std::size_t files = 0;
    bool logged_requests = false;
    // Walks the whole directory, so it covers the log and the port file beside the data directory
    // as well as everything inside it.
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        ++files;
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        const auto text = ss.str();
        // Past the prefix: the shown prefix alone is no secret.
        EXPECT_EQ(text.find(token.substr(12)), std::string::npos) << e.path();
        if (e.path().filename() == "service.log")
            logged_requests = text.find("/mcp") != std::string::npos;
    }
    // The port file and the log alone make two, so more than that shows the walk reached the data
    // directory too and did not pass for lack of files.
    EXPECT_GT(files, 2u);
    EXPECT_TRUE(logged_requests) << "the log records gateway calls, so it was looked at";
    // Reached only if no ASSERT above has failed; otherwise the directory stays in place with its
    // log and database.
    fs::remove_all(dir);
}

}  // namespace
