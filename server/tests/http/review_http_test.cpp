// The classification review queue against the real service: the list holds only the caller's
// cases, a decision (approve, reject, a type correction) takes the item out and records who and
// when, bad requests lose nothing, and the cleanup re-sorts a name-only guess in the background.

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <set>

#include "store/database.hpp"
#include "support/demo_users.hpp"
#include "support/jobs.hpp"
#include "support/server_process.hpp"

using namespace merid::test;
namespace json = boost::json;
using merid::server::store::Connection;

namespace {

using Tokens = std::map<std::string, std::string>;

// Member order matters: the server has to exist before `db` can open the file in its data
// directory, and destruction runs in reverse, so the connection closes before the server object
// goes. Each test builds its own World, so flags set in one test do not reach the other.
struct World {
    ServerProcess server;
    Tokens t;
    Connection db;
    std::int64_t case_id = 0;
    std::vector<std::int64_t> docs;

    // Waits for the background jobs before choosing anything, so later direct writes to the tables
    // do not race with them. The chosen case is the first that Eleanor sees and Sofia does not; if
    // there is none, `case_id` stays 0.
    World() : server(true), db(server.data_dir() / "merid.sqlite3") {
        for (const auto& c : server.credentials()) t[c.email] = server.login(c);
        wait_for_jobs(server);
        const auto sofias = cases_of(kSofia);
        for (auto id : cases_of(kEleanor)) {
            if (!sofias.count(id)) {
                case_id = id;
                break;
            }
        }
        // The fixed order makes `docs[0]`, `docs[1]` and so on the same documents at each query,
        // lowest id first.
        auto st = db.prepare("SELECT id FROM documents WHERE case_id = ? ORDER BY id");
        st.bind(1, case_id);
        while (st.step()) docs.push_back(st.get_int(0));
    }

    // Asks the service instead of the database, so the set is what that user is really shown.
    // `t.at` throws for an email that never logged in.
    std::set<std::int64_t> cases_of(const std::string& email) {
        std::set<std::int64_t> ids;
        const auto list = json::parse(server.get("/api/cases", t.at(email)).body);
        for (const auto& row : list.at("cases").as_array()) ids.insert(row.at("id").as_int64());
        return ids;
    }

    // Puts the document in the queue as processing would have, with the type still a guess.
    void flag(std::int64_t id, const std::string& reason) {
        // Writes past the API, straight into the server's database. The first test reads the type,
        // the 0.41 and the method back through the list, so these literals and its expectations
        // must change together. `operational_state` is left as it was.
        db.prepare(
              "UPDATE documents SET needs_review = 1, review_reason = ?, "
              "confirmed_document_type = NULL, document_type = 'complaint', "
              "ai_doc_class = 'complaint', classification_confidence = 0.41, "
              "classification_method = 'rule' WHERE id = ?")
            .bind_all(reason, id)
            .run();
    }

    // The column name is joined into the SQL because a bound parameter can only stand for a value,
    // not an identifier; callers pass literals. A NULL column comes back as an empty optional.
    std::optional<std::string> column(const std::string& name, std::int64_t id) {
        auto st = db.prepare("SELECT " + name + " FROM documents WHERE id = ?");
        st.bind(1, id);
        st.step();
        return st.get_opt_text(0);
    }

    std::set<std::int64_t> queue(const std::string& email) {
        const auto r = server.get("/api/pipeline/review?limit=50", t.at(email));
        EXPECT_EQ(r.status, 200) << r.body;
        std::set<std::int64_t> ids;
        // The parsed value needs a name of its own: looping directly over `as_array()` of a
        // temporary would leave the loop with a reference into a destroyed value.
        const auto rows = json::parse(r.body);
        for (const auto& row : rows.as_array()) {
            ids.insert(row.at("document_id").as_int64());
        }
        return ids;
    }

    // Returns the raw result without checking it, so the same helper serves accepted, refused and
    // repeated decisions. The default caller belongs to the firm that owns the case.
    HttpResult decide(std::int64_t id, const std::string& body,
                      const std::string& email = kEleanor) {
        return server.send("PATCH", "/api/pipeline/review/" + std::to_string(id), body,
                           t.at(email));
    }
};

std::string detail_of(const HttpResult& r) {
    const auto v = json::parse(r.body);
    return std::string(v.at("detail").as_string());
}

TEST(ReviewHttp, DecisionsTakeAnItemOutOfTheQueueOfItsOwnFirmOnly) {
    World w;
    ASSERT_GT(w.case_id, 0);
    // One document for each kind of decision, because a decided item leaves the queue and cannot
    // be decided a second time.
    const auto approve = w.docs[0], reject = w.docs[1], correct = w.docs[2];
    for (auto id : {approve, reject, correct}) w.flag(id, "low_confidence");

    // The item as the list gives it.
    const auto list = json::parse(w.server.get("/api/pipeline/review", w.t.at(kEleanor)).body);
    // Points into `list`, which must therefore outlive it. It stays null when the document is not
    // listed, and the assertion below stops the test before it is dereferenced.
    const json::object* item = nullptr;
    for (const auto& row : list.as_array()) {
        if (row.at("document_id").as_int64() == approve) item = &row.as_object();
    }
    ASSERT_NE(item, nullptr) << list;
    EXPECT_EQ(item->at("case_id").as_int64(), w.case_id);
    EXPECT_EQ(item->at("document_type"), "complaint");
    EXPECT_EQ(item->at("ai_doc_class"), "complaint");
    // An exact comparison of doubles: it holds only if the number written by `flag` passes through
    // the database and the JSON unchanged.
    EXPECT_EQ(item->at("classification_confidence").as_double(), 0.41);
    EXPECT_EQ(item->at("classification_method"), "rule");
    EXPECT_TRUE(item->at("classification_alternatives").is_array());
    EXPECT_TRUE(item->at("operational_state").is_string());
    EXPECT_TRUE(item->contains("extraction_summary"));
    EXPECT_TRUE(item->contains("ocr_confidence"));
    EXPECT_EQ(item->at("review_reason"), "low_confidence");

    // A flagged document whose processing then failed for good belongs to recovery.
    ASSERT_GE(w.docs.size(), 4u);
    const auto failed = w.docs[3];
    w.flag(failed, "low_confidence");
    w.db.prepare("UPDATE documents SET operational_state = 'attention_required' WHERE id = ?")
        .bind_all(failed)
        .run();
    // The row still has `needs_review = 1`; only its state differs from the three listed ones, so
    // its absence comes from the state.
    EXPECT_FALSE(w.queue(kEleanor).count(failed));

    // Another firm neither sees nor decides the item.
    EXPECT_FALSE(w.queue(kSofia).count(approve));
    // The answer is 404, not 403, so it does not reveal that the document exists. The later
    // approval by Eleanor gets 200, which also shows that this attempt did not decide the item.
    const auto hidden = w.decide(approve, R"({"approved":true,"corrections":null})", kSofia);
    EXPECT_EQ(hidden.status, 404);
    EXPECT_EQ(detail_of(hidden), "Document not found");

    // Bad requests are refused and lose nothing.
    struct Bad {
        std::string body;
        int status;
    };
    // 400 is for a body that does not parse at all. 422 is for JSON of the wrong shape or value:
    // an array, a missing or non-boolean `approved`, corrections that are not an object, a type
    // that is not a string, and an unknown type name.
    const Bad bad[] = {
        {"not json", 400},
        {"[]", 422},
        {"{}", 422},
        {R"({"approved":"yes"})", 422},
        {R"({"approved":true,"corrections":5})", 422},
        {R"({"approved":true,"corrections":{"document_type":7}})", 422},
        {R"({"approved":true,"corrections":{"document_type":"no_such_type"}})", 422},
    };
    for (const auto& b : bad) {
        const auto r = w.decide(correct, b.body);
        EXPECT_EQ(r.status, b.status) << b.body << ": " << r.body;
        EXPECT_FALSE(detail_of(r).empty()) << b.body;
    }
    EXPECT_TRUE(w.queue(kEleanor).count(correct)) << "a refused request leaves the item waiting";

    // `reviewed_by` holds the user's id, not the email, so the id is looked up in the
    // administrator's user list.
    const auto users = json::parse(w.server.get("/api/access/users", w.t.at(kAdmin)).body);
    std::string eleanor_id;
    for (const auto& u : users.as_array()) {
        if (u.at("email").as_string() == kEleanor) eleanor_id = std::string(u.at("id").as_string());
    }

    struct Decision {
        std::int64_t id;
        std::string body, decision, type;
    };
    // Approval confirms the guess that `flag` wrote, rejection confirms "unclassified", and a
    // correction confirms the type sent with it. The rejection leaves `corrections` out, so this
    // row also covers the key being optional.
    const Decision decisions[] = {
        {approve, R"({"approved":true,"corrections":null})", "approved", "complaint"},
        {reject, R"({"approved":false})", "rejected", "unclassified"},
        {correct, R"({"approved":true,"corrections":{"document_type":"surgical_report"}})",
         "corrected", "surgical_report"},
    };
    for (const auto& d : decisions) {
        const auto r = w.decide(d.id, d.body);
        ASSERT_EQ(r.status, 200) << d.body << ": " << r.body;
        const auto v = json::parse(r.body);
        EXPECT_EQ(v.at("document_id").as_int64(), d.id);
        EXPECT_EQ(v.at("decision").as_string(), d.decision);
        EXPECT_EQ(v.at("document_type").as_string(), d.type);
        EXPECT_FALSE(w.queue(kEleanor).count(d.id)) << d.decision;
        EXPECT_EQ(w.column("confirmed_document_type", d.id), d.type);
        EXPECT_EQ(w.column("review_decision", d.id), d.decision);
        EXPECT_EQ(w.column("reviewed_by", d.id), eleanor_id);
        EXPECT_TRUE(w.column("reviewed_at", d.id).has_value());
        // Repeats the very same body: even an identical decision is a conflict, so the first
        // record of who decided and when is not written again.
        const auto again = w.decide(d.id, d.body);
        EXPECT_EQ(again.status, 409) << "a decided item is no longer waiting: " << again.body;
    }
    // The correction starts background work that could set a type of its own, so the column is
    // read once more after the jobs have ended.
    wait_for_jobs(w.server);
    EXPECT_EQ(w.column("confirmed_document_type", correct), "surgical_report")
        << "the correction's reprocessing keeps the person's type";
    EXPECT_FALSE(w.queue(kEleanor).count(correct));
}

TEST(ReviewHttp, CleanupReSortsANameOnlyGuessWithinTheCallersCases) {
    World w;
    ASSERT_GE(w.docs.size(), 2u);
    // Returns the whole object, so that another firm's counts can be compared as one value,
    // including fields this test does not name.
    const auto preview = [&](const std::string& email) {
        const auto r = w.server.get("/api/pipeline/review-queue/cleanup-preview", w.t.at(email));
        EXPECT_EQ(r.status, 200) << r.body;
        return json::parse(r.body).as_object();
    };
    const auto sofia_before = preview(kSofia);
    const auto guessed = w.docs[0], confirmed = w.docs[1];
    w.flag(guessed, "filename_only");
    w.flag(confirmed, "filename_only");
    // The two rows now differ in their confirmed type, so this document shows what the cleanup
    // does with a type a person has already settled.
    w.db.prepare("UPDATE documents SET confirmed_document_type = 'complaint' WHERE id = ?")
        .bind_all(confirmed)
        .run();
    const auto text_extracted = w.column("text_extracted", guessed);
    ASSERT_EQ(text_extracted, "1") << "the demo document has text";

    const auto before = preview(kEleanor);
    // Lower bounds, because the caller's cases may hold other waiting items besides the two
    // flagged here.
    EXPECT_GE(before.at("reclassify").as_int64(), 1);
    EXPECT_GE(before.at("review_queue").as_int64(), before.at("reclassify").as_int64());
    EXPECT_EQ(preview(kSofia), sofia_before) << "another firm's counts do not move";

    const auto r = http_request(
        w.server.port(), "POST", "/api/pipeline/review-queue/cleanup", "",
        {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + w.t.at(kEleanor)}});
    ASSERT_EQ(r.status, 200) << r.body;
    const auto started = json::parse(r.body);
    EXPECT_GE(started.at("queued").as_int64(), 1);
    // The server was started for this test and this is its first cleanup request, so no earlier
    // one can still be running.
    EXPECT_EQ(started.at("already_running"), false);
    wait_for_jobs(w.server);

    EXPECT_EQ(preview(kEleanor).at("reclassify").as_int64(), 0);
    // The column is optional, so a reason cleared to NULL passes as well as a new reason; only the
    // old one fails.
    EXPECT_NE(w.column("review_reason", guessed), "filename_only");
    EXPECT_EQ(w.column("confirmed_document_type", confirmed), "complaint");
    EXPECT_EQ(w.column("document_type", confirmed), "complaint");
}

}  // namespace
