/*
 * Checks who sees and changes which cases, and how a case's message thread is posted to, read and
 * counted as unread. The admin's list is the reference: firm_cases splits it into the first firm's
 * cases and the rest, and the answers given to other users are compared with those id sets. Each
 * test starts a server process of its own and signs demo users in by address with token_for. One
 * test also writes to the server's database file directly, to see that list answers kept between
 * requests follow changes the server didn't make.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <filesystem>
#include <fstream>
#include <set>

#include "store/database.hpp"
#include "support/server_process.hpp"
#include "util/crypto.hpp"

using namespace merid::test;
namespace json = boost::json;
namespace fs = std::filesystem;

namespace {

constexpr const char* kFirstFirm = "Whitcombe Adler & Reyes LLP";

// ADD_FAILURE records the failure and lets the function return, which the ASSERT macros can't do
// in a function with a return value. An unknown address therefore gives an empty token, and the
// test goes on with it.
std::string token_for(const ServerProcess& s, const std::string& email) {
    for (const auto& c : s.credentials()) {
        if (c.email == email) return s.login(c);
    }
    ADD_FAILURE() << "no demo user " << email;
    return {};
}

// query is appended as it stands, so it starts with its own question mark and comes already
// percent-encoded. A status other than 200 is recorded and gives an empty array, so that an error
// body isn't searched for cases.
json::array cases_of(const ServerProcess& s, const std::string& token,
                     const std::string& query = "") {
    auto r = s.get("/api/cases" + query, token);
    EXPECT_EQ(r.status, 200) << r.body;
    if (r.status != 200) return {};
    return json::parse(r.body).at("cases").as_array();
}

// The set makes comparisons independent of the order of rows, and its first element is the lowest
// id, which the tests take as their sample case.
std::set<std::int64_t> ids_of(const json::array& rows) {
    std::set<std::int64_t> ids;
    for (const auto& row : rows) ids.insert(row.at("id").as_int64());
    return ids;
}

// A row without defense_firm counts as not the first firm's, so the calls with true and false
// together cover the whole list with no case in both.
std::set<std::int64_t> firm_cases(const json::array& all, bool first_firm) {
    std::set<std::int64_t> ids;
    for (const auto& row : all) {
        const auto& o = row.as_object();
        const bool in_first =
            o.contains("defense_firm") && o.at("defense_firm").as_string() == kFirstFirm;
        if (in_first == first_firm) ids.insert(o.at("id").as_int64());
    }
    return ids;
}

TEST(CasesHttp, EachRoleSeesExactlyTheCasesItsFirmGrantsOrItsOwnGrants) {
    merid::server::util::crypto_init();
    ServerProcess server;
    const auto admin = token_for(server, "admin@merid.example");
    const auto all = cases_of(server, admin);
    ASSERT_EQ(all.size(), 6u);
    const auto first = firm_cases(all, true);
    const auto second = firm_cases(all, false);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());

    // The second firm's attorney holds one direct grant on the first firm's lowest case.
    auto kessler = second;
    kessler.insert(*first.begin());

    struct Case {
        const char* email;
        std::set<std::int64_t> expected;
    };
    // The empty set in the last row stands for a user with no grants: cases_of still demands a
    // 200, so the expected answer is an empty list and not a refusal like the one finance users
    // get below.
    const std::vector<Case> table = {
        {"eleanor.whitcombe@whitcombe.example", first},
        {"tom.galloway@whitcombe.example", first},
        {"sofia.castellano@castellanobrandt.example", second},
        {"daniel.kessler@castellanobrandt.example", kessler},
        {"liam.brandt@castellanobrandt.example", second},
        {"new.associate@merid.example", {}},
    };
    for (const auto& c : table) {
        EXPECT_EQ(ids_of(cases_of(server, token_for(server, c.email))), c.expected) << c.email;
    }
    // Finance users work from reports; they get no case list or unread counts.
    const auto cfo = token_for(server, "priya.nandakumar@whitcombe.example");
    EXPECT_EQ(server.get("/api/cases", cfo).status, 403);
    EXPECT_EQ(server.get("/api/messages/unread", cfo).status, 403);

    // Every record carries the fields the grid reads, with the right types.
    for (const auto& row : all) {
        const auto& o = row.as_object();
        EXPECT_TRUE(o.at("case_caption").is_string());
        EXPECT_TRUE(o.at("doc_count").is_int64());
        // accident_date and is_priority may be absent and are checked only when present, whereas
        // at() throws if the caption or document count is missing. Ten characters is the length of
        // a date such as 2026-01-05.
        if (o.contains("accident_date")) {
            EXPECT_EQ(o.at("accident_date").as_string().size(), 10u);
        }
        if (o.contains("is_priority")) {
            EXPECT_TRUE(o.at("is_priority").is_bool());
        }
    }
}

TEST(CasesHttp, QueryParametersFilterAndBadValuesAreRefused) {
    merid::server::util::crypto_init();
    ServerProcess server;
    const auto admin = token_for(server, "admin@merid.example");
    const auto all = cases_of(server, admin);
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(cases_of(server, admin, "?limit=2").size(), 2u);

    // Two words of one case's caption and county find it; a word nobody has finds nothing.
    const auto& target = all[3].as_object();
    const std::string caption(target.at("case_caption").as_string());
    const std::string county(target.at("county").as_string());
    const auto word = caption.substr(0, caption.find(' '));
    // The two words come from different fields, so the search has to match each word across the
    // record and not the phrase in one field. Other cases may match too, hence the test for
    // membership only.
    auto found = ids_of(cases_of(server, admin, "?search=" + word + "%20" + county));
    EXPECT_TRUE(found.count(target.at("id").as_int64())) << word << " " << county;
    EXPECT_TRUE(cases_of(server, admin, "?search=zzqx%25_nothing").empty());
    for (const auto& row : cases_of(server, admin, "?county=" + county)) {
        EXPECT_EQ(row.at("county").as_string(), county);
    }

    // Two limits out of range, 0 and 10001, one that isn't a number, and a flag that is neither
    // true nor false: bad values are refused and not replaced by a default.
    for (const auto* bad : {"?limit=0", "?limit=abc", "?limit=10001", "?include_skeleton=maybe"}) {
        auto r = server.get(std::string("/api/cases") + bad, admin);
        EXPECT_EQ(r.status, 422) << bad;
        EXPECT_NE(r.body.find("detail"), std::string::npos);
    }
}

TEST(CasesHttp, PriorityChangesPersistAndAreRefusedToTheWrongPeople) {
    merid::server::util::crypto_init();
    ServerProcess server;
    const auto admin = token_for(server, "admin@merid.example");
    const auto attorney = token_for(server, "eleanor.whitcombe@whitcombe.example");
    const auto viewer = token_for(server, "tom.galloway@whitcombe.example");
    const auto all = cases_of(server, admin);
    // Dereferencing in the same expression copies the id out before the temporary set is
    // destroyed; an iterator kept from it would dangle.
    const auto own = *firm_cases(all, true).begin();
    const auto foreign = *firm_cases(all, false).begin();
    const auto path = [](std::int64_t id) { return "/api/cases/" + std::to_string(id); };

    struct Refusal {
        const char* what;
        std::string token, target, body;
        int status;
    };
    // A viewer who can see the case gets 403, but an attorney of another firm gets the same 404 as
    // for an id that doesn't exist, so the status doesn't reveal the case. Broken JSON is 400 and
    // a wrong shape 422. The last row has a valid is_priority and is refused for the extra member
    // alone.
    const std::vector<Refusal> refusals = {
        {"viewer", viewer, path(own), R"({"is_priority":true})", 403},
        {"another firm's case", attorney, path(foreign), R"({"is_priority":true})", 404},
        {"unknown case", admin, path(999999), R"({"is_priority":true})", 404},
        {"not an id", admin, "/api/cases/abc", R"({"is_priority":true})", 404},
        {"not JSON", admin, path(own), "{", 400},
        {"missing value", admin, path(own), "{}", 422},
        {"text value", admin, path(own), R"({"is_priority":"yes"})", 422},
        {"other member", admin, path(own), R"({"is_priority":true,"county":"Kings"})", 422},
    };
    for (const auto& r : refusals) {
        EXPECT_EQ(server.send("PATCH", r.target, r.body, r.token).status, r.status) << r.what;
    }

    // Reads the value back from the list, apart from the PATCH answer. nullopt means that the case
    // isn't listed or has no is_priority, so a missing member can't pass for false in the
    // comparisons below.
    auto priority_of = [&](std::int64_t id) -> std::optional<bool> {
        for (const auto& row : cases_of(server, attorney)) {
            if (row.at("id").as_int64() == id && row.as_object().contains("is_priority")) {
                return row.at("is_priority").as_bool();
            }
        }
        return std::nullopt;
    };
    // Writing true and then false makes at least one of the two a real change, whatever value the
    // case started with.
    for (bool value : {true, false}) {
        auto r =
            server.send("PATCH", path(own),
                        value ? R"({"is_priority":true})" : R"({"is_priority":false})", attorney);
        ASSERT_EQ(r.status, 200) << r.body;
        EXPECT_EQ(json::parse(r.body).at("is_priority").as_bool(), value);
        EXPECT_EQ(priority_of(own), std::optional<bool>(value));
    }
}

// The list answer is kept per user between writes: these are the faults such a keeping could have.
TEST(CasesHttp, TheListFollowsEveryWriteAndNoUserIsAnsweredWithAnothersList) {
    merid::server::util::crypto_init();
    ServerProcess server;
    const auto admin = token_for(server, "admin@merid.example");
    const auto eleanor = token_for(server, "eleanor.whitcombe@whitcombe.example");
    const auto sofia = token_for(server, "sofia.castellano@castellanobrandt.example");
    const auto all = cases_of(server, admin);
    const auto first = firm_cases(all, true);
    const auto second = firm_cases(all, false);

    // Users in turn, each asking more than once: always their own cases; unchanged, the same bytes.
    const auto admin_body = server.get("/api/cases", admin).body;
    // Users and queries are mixed within a round: if the two-row answer were kept in place of the
    // admin's full list, the byte comparison of the next round would fail.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(ids_of(cases_of(server, eleanor)), first) << round;
        EXPECT_EQ(ids_of(cases_of(server, sofia)), second) << round;
        EXPECT_EQ(server.get("/api/cases", admin).body, admin_body) << round;
        EXPECT_EQ(cases_of(server, admin, "?limit=2").size(), 2u) << round;
    }

    // A write through the service shows in the next answer of everyone who sees the case.
    const auto own = *first.begin();
    auto priority_in = [&](const std::string& token) -> std::optional<bool> {
        for (const auto& row : cases_of(server, token)) {
            const auto& o = row.as_object();
            if (o.at("id").as_int64() == own && o.contains("is_priority")) {
                return o.at("is_priority").as_bool();
            }
        }
        return std::nullopt;
    };
    // Writes the opposite of the present value, so the list has to change; a case without the
    // member counts as false, which makes the write true.
    const bool flipped = !priority_in(eleanor).value_or(false);
    ASSERT_EQ(server
                  .send("PATCH", "/api/cases/" + std::to_string(own),
                        flipped ? R"({"is_priority":true})" : R"({"is_priority":false})", admin)
                  .status,
              200);
    EXPECT_EQ(priority_in(eleanor), std::optional<bool>(flipped));
    EXPECT_EQ(priority_in(admin), std::optional<bool>(flipped));
    EXPECT_NE(server.get("/api/cases", admin).body, admin_body);

    // So does a write by another process: an assignment gives the second firm's attorney the case.
    std::int64_t sofia_id = 0;
    const auto users = json::parse(server.get("/api/access/users", admin).body);
    for (const auto& u : users.as_array()) {
        if (u.at("email").as_string() == "sofia.castellano@castellanobrandt.example") {
            sofia_id = std::stoll(std::string(u.at("id").as_string()));
        }
    }
    ASSERT_GT(sofia_id, 0);
    {
        // This connection belongs to the test process, so the server isn't told of the insert and
        // has to notice it through the database itself. The block closes the connection before the
        // lists are asked for again.
        merid::server::store::Connection c(server.data_dir() / "merid.sqlite3");
        c.prepare(
             "INSERT INTO case_assignments (case_id, user_id, role, created_at) "
             "VALUES (?, ?, 'assigned', '2026-01-05T10:00:00Z')")
            .bind_all(own, sofia_id)
            .run();
    }
    auto widened = second;
    // With second being {4, 5, 6} and own 1, the expected list would be {1, 4, 5, 6}: the
    // assignment adds to what the firm grants and replaces nothing.
    widened.insert(own);
    EXPECT_EQ(ids_of(cases_of(server, sofia)), widened);
    EXPECT_EQ(ids_of(cases_of(server, eleanor)), first);
}

TEST(CasesHttp, ThreadPostsAreIdempotentCheckedAndCountedUnreadForOthers) {
    merid::server::util::crypto_init();
    ServerProcess server;
    const auto admin = token_for(server, "admin@merid.example");
    const auto eleanor = token_for(server, "eleanor.whitcombe@whitcombe.example");
    const auto marcus = token_for(server, "marcus.reyes@whitcombe.example");
    const auto sofia = token_for(server, "sofia.castellano@castellanobrandt.example");
    const auto viewer = token_for(server, "tom.galloway@whitcombe.example");
    const auto all = cases_of(server, admin);
    const auto own = *firm_cases(all, true).begin();
    const auto foreign = *firm_cases(all, false).begin();
    const auto messages = "/api/cases/" + std::to_string(own) + "/messages";

    // Marcus starts from a read thread so the count below is only Eleanor's message.
    ASSERT_EQ(server.send("POST", messages + "/read", "", marcus).status, 200);
    // A case that is missing from counts reads as 0 unread. parsed has to be a named variable,
    // since counts and it refer into it.
    auto unread_for = [&](const std::string& token) -> std::int64_t {
        auto r = server.get("/api/messages/unread", token);
        EXPECT_EQ(r.status, 200);
        const auto parsed = json::parse(r.body);
        const auto& counts = parsed.at("counts").as_object();
        auto it = counts.find(std::to_string(own));
        return it == counts.end() ? 0 : it->value().as_int64();
    };
    EXPECT_EQ(unread_for(marcus), 0);

    // A document of this case may be cited; one of another case may not.
    auto doc_of = [&](std::int64_t case_id) {
        // The first activity event of a seeded case is its first document's arrival.
        auto r = server.get("/api/cases/" + std::to_string(case_id) + "/messages", admin);
        const auto thread = json::parse(r.body);
        for (const auto& e : thread.at("entries").as_array()) {
            if (e.at("kind").as_string() != "message" &&
                e.at("event_type").as_string() == "document_ingested") {
                return std::stoll(std::string(e.at("ref_id").as_string()));
            }
        }
        return 0LL;
    };
    const auto own_doc = doc_of(own);
    const auto foreign_doc = doc_of(foreign);
    ASSERT_GT(own_doc, 0);
    ASSERT_GT(foreign_doc, 0);

    const std::string body =
        R"({"body":"Please pull the daily logs, @marcus.","reply_to_message_id":null,"client_key":"k-1","document_references":[)" +
        std::to_string(own_doc) + "]}";
    auto first = server.send("POST", messages, body, eleanor);
    ASSERT_EQ(first.status, 201) << first.body;
    // The same client_key and body again give 200 with the id of the first message, where the
    // first call gave 201. The unread count of 1 for Marcus confirms that the repeat added nothing
    // to his thread.
    auto again = server.send("POST", messages, body, eleanor);
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(json::parse(again.body).at("id"), json::parse(first.body).at("id"));
    EXPECT_EQ(json::parse(first.body).at("attachments").at(0).at("status").as_string(),
              "referenced");
    EXPECT_EQ(unread_for(marcus), 1);
    EXPECT_EQ(unread_for(eleanor), 0);

    std::string refs21;
    for (int i = 1; i <= 21; ++i) refs21 += (i > 1 ? "," : "") + std::to_string(i);
    struct Refusal {
        const char* what;
        std::string token, target, body;
        int status;
    };
    // An empty body marks a GET, as the loop below picks the method by it. 2147483648 is 2^31, one
    // more than a signed 32-bit integer holds. The padded client key is refused rather than
    // trimmed, and a text of blanks alone counts as empty.
    const std::vector<Refusal> refusals = {
        {"viewer posts", viewer, messages, R"({"body":"hi","reply_to_message_id":null})", 403},
        {"another firm's thread", sofia, messages, R"({"body":"hi","reply_to_message_id":null})",
         404},
        {"another firm's read", sofia, messages, "", 404},
        {"empty body", eleanor, messages, R"({"body":"   ","reply_to_message_id":null})", 422},
        {"foreign document", eleanor, messages,
         R"({"body":"x","reply_to_message_id":null,"document_references":[)" +
             std::to_string(foreign_doc) + "]}",
         422},
        {"21 references", eleanor, messages,
         R"({"body":"x","reply_to_message_id":null,"document_references":[)" + refs21 + "]}", 422},
        {"reference above 32 bits", eleanor, messages,
         R"({"body":"x","reply_to_message_id":null,"document_references":[2147483648]})", 422},
        {"padded client key", eleanor, messages,
         R"({"body":"x","reply_to_message_id":null,"client_key":" k "})", 422},
    };
    for (const auto& r : refusals) {
        const auto method = r.body.empty() ? "GET" : "POST";
        EXPECT_EQ(server.send(method, r.target, r.body, r.token).status, r.status) << r.what;
    }

    // The thread is bound to its case and shows the message unread to Marcus until he reads it.
    auto thread = json::parse(server.get(messages + "?limit=1", marcus).body).as_object();
    EXPECT_EQ(thread.at("case_id").as_int64(), own);
    ASSERT_EQ(thread.at("entries").as_array().size(), 1u);
    EXPECT_TRUE(thread.at("entries").at(0).at("unread").as_bool());
    auto read = server.send("POST", messages + "/read", "", marcus);
    EXPECT_EQ(json::parse(read.body).at("marked_read").as_int64(), 1);
    EXPECT_EQ(unread_for(marcus), 0);

    // Marcus is assigned to the firm's cases he shares; the message went to the outbox for him
    // or the lead, never to its author.
    const auto outbox = server.data_dir() / "outbox";
    ASSERT_TRUE(fs::exists(outbox));
    bool to_author = false;
    int files = 0;
    for (const auto& f : fs::directory_iterator(outbox)) {
        ++files;
        std::ifstream in(f.path());
        // The extra parentheses keep this from being parsed as a function declaration.
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text.find("To: eleanor.whitcombe@whitcombe.example") != std::string::npos)
            to_author = true;
    }
    // Without this, an outbox with no files would pass the check on the author.
    EXPECT_GT(files, 0);
    EXPECT_FALSE(to_author);
}

TEST(CasesHttp, EveryReaderOfAThreadMarksItReadForThemselvesWithinTheirFirm) {
    merid::server::util::crypto_init();
    ServerProcess server;
    const auto admin = token_for(server, "admin@merid.example");
    const auto eleanor = token_for(server, "eleanor.whitcombe@whitcombe.example");
    const auto viewer = token_for(server, "tom.galloway@whitcombe.example");
    const auto other_viewer = token_for(server, "liam.brandt@castellanobrandt.example");
    const auto cfo = token_for(server, "priya.nandakumar@whitcombe.example");
    const auto own = *firm_cases(cases_of(server, admin), true).begin();
    const auto messages = "/api/cases/" + std::to_string(own) + "/messages";
    auto unread_for = [&](const std::string& token) -> std::int64_t {
        auto r = server.get("/api/messages/unread", token);
        EXPECT_EQ(r.status, 200) << r.body;
        const auto parsed = json::parse(r.body);
        const auto& counts = parsed.at("counts").as_object();
        auto it = counts.find(std::to_string(own));
        return it == counts.end() ? 0 : it->value().as_int64();
    };

    ASSERT_EQ(server
                  .send("POST", messages,
                        R"({"body":"Site photos are in.","reply_to_message_id":null})", eleanor)
                  .status,
              201);
    // At least 1 and not exactly 1, because the viewer hasn't marked this thread read before, so
    // seeded messages may count as well.
    ASSERT_GE(unread_for(viewer), 1);

    struct Attempt {
        const char* what;
        std::string token;
        int status;
    };
    const std::vector<Attempt> refusals = {
        {"viewer of another firm", other_viewer, 404},
        {"cfo, who does not read threads", cfo, 403},
    };
    for (const auto& a : refusals) {
        EXPECT_EQ(server.send("POST", messages + "/read", "", a.token).status, a.status) << a.what;
    }
    EXPECT_GE(unread_for(viewer), 1) << "a refused mark changed nobody's read position";

    // A viewer may mark a thread read, although the same user is refused with 403 when posting to
    // it in the test above.
    auto read = server.send("POST", messages + "/read", "", viewer);
    ASSERT_EQ(read.status, 200) << read.body;
    EXPECT_GE(json::parse(read.body).at("marked_read").as_int64(), 1);
    EXPECT_EQ(unread_for(viewer), 0);
    auto thread = json::parse(server.get(messages, viewer).body);
    for (const auto& e : thread.at("entries").as_array()) {
        if (e.at("kind").as_string() == "message") {
            EXPECT_FALSE(e.at("unread").as_bool());
        }
    }
    // The viewer's read is their own: the thread is still unread for the firm's other readers.
    EXPECT_GE(unread_for(token_for(server, "marcus.reyes@whitcombe.example")), 1);
}

}  // namespace
