// The processing queue against the real service: rows and counters inside the caller's cases,
// staged documents moved on once, the step a running job is on, and failures told apart from
// expected no-text outcomes. The service runs without workers, so the demo's runs stay queued.

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <set>

#include "store/database.hpp"
#include "support/demo_users.hpp"
#include "support/server_process.hpp"

using namespace merid::test;
namespace json = boost::json;
using merid::server::store::Connection;

namespace {

// Sends the request with an empty body. A wrong status is recorded as a non-fatal failure, so the
// test carries on. A body that is not JSON comes back as a null value, and a later `at()` on that
// throws.
json::value call(const ServerProcess& server, const std::string& method, const std::string& path,
                 const std::string& token, int want = 200) {
    const auto r = server.send(method, path, "", token);
    EXPECT_EQ(r.status, want) << method << " " << path << ": " << r.body;
    boost::system::error_code ec;
    auto v = json::parse(r.body, ec);
    return ec ? json::value() : v;
}

// The case ids the caller's own case list shows. The tests use this as the yardstick for what a
// queue row may belong to.
std::set<std::int64_t> visible_cases(const ServerProcess& server, const std::string& token) {
    std::set<std::int64_t> ids;
    const auto list = call(server, "GET", "/api/cases", token);
    for (const auto& row : list.at("cases").as_array()) ids.insert(row.at("id").as_int64());
    return ids;
}

// Returns a pointer into `queue`, or null when the document has no row. The pointer lasts only as
// long as that value, so callers keep the response in a named variable.
const json::object* row_for(const json::value& queue, std::int64_t document_id) {
    for (const auto& r : queue.as_array()) {
        if (r.at("document_id").as_int64() == document_id) return &r.as_object();
    }
    return nullptr;
}

// A service of its own for each test, plus a direct connection to its database. Members are built
// in declaration order: `server` must come before `db`, whose path comes from the running service,
// and the connection closes before the service goes down.
struct QueueWorld {
    ServerProcess server{true, {"--job-workers", "0"}};
    std::string eleanor, sofia;
    std::int64_t case_id = 0;  // a case Eleanor sees and Sofia does not
    std::vector<std::int64_t> docs;
    Connection db{server.data_dir() / "merid.sqlite3"};

    // Signs both attorneys in, then takes the lowest case id that the first sees and the second
    // does not: lists {2, 5, 7} and {2} give 5. With no such case, `case_id` stays 0 and the
    // tests' opening assertions stop them.
    QueueWorld() {
        for (const auto& c : server.credentials()) {
            if (c.email == kEleanor) eleanor = server.login(c);
            if (c.email == kSofia) sofia = server.login(c);
        }
        const auto theirs = visible_cases(server, sofia);
        for (auto id : visible_cases(server, eleanor)) {
            if (!theirs.count(id)) {
                case_id = id;
                break;
            }
        }
        // Ordered by id, so `docs[0]`, `docs[1]` and so on name the same documents each time the
        // query runs.
        auto st = db.prepare("SELECT id FROM documents WHERE case_id = ? ORDER BY id");
        st.bind(1, case_id);
        while (st.step()) docs.push_back(st.get_int(0));
    }
    // Binds one id, so the statement must have exactly one placeholder.
    void run(const std::string& sql, std::int64_t id) { db.prepare(sql).bind_all(id).run(); }
    // A query passed in replaces the default whole: "?status=staged" therefore goes out without
    // the limit of 1000.
    json::value queue(const std::string& token, const std::string& query = "?limit=1000") {
        return call(server, "GET", "/api/pipeline/queue" + query, token);
    }
    // Files the document unprocessed, as a staged upload leaves it.
    void stage(std::int64_t id) {
        // The demo's run for this document is still queued, as no worker took it. It is cancelled
        // first so that the document has no waiting run beside its staged mark.
        run("UPDATE jobs SET state = 'cancelled' WHERE document_id = ?", id);
        run("UPDATE documents SET staged_at = '2026-12-01T00:00:00Z' WHERE id = ?", id);
    }
    // Ends the document's runs, leaving the outcome `summary` and, for junk, `skip`.
    void finish(std::int64_t id, const std::string& state, const std::string& summary,
                const std::string& skip, bool junk) {
        // Waiting runs are closed as failed before the outcome is written, so the row is judged by
        // the document's outcome and not by a live job.
        run("UPDATE jobs SET state = 'failed', finished_at = '2026-12-01T00:00:00Z' "
            "WHERE document_id = ?",
            id);
        // `nullif` stores an empty `skip` as NULL, so a plain failure carries no skip reason at
        // all.
        db.prepare(
              "UPDATE documents SET operational_state = ?, extraction_summary = ?, "
              "skip_reason = nullif(?, ''), is_junk = ?, text_extracted = 0 WHERE id = ?")
            .bind_all(state, summary, skip, junk ? 1 : 0, id)
            .run();
    }
};

// Checks both firms in turn against their own case list, then the filters and the bounds of
// `limit`.
TEST(QueueHttp, RowsAndCountersHoldOnlyTheCallersCases) {
    QueueWorld w;
    ASSERT_GT(w.case_id, 0);
    for (const auto& token : {w.eleanor, w.sofia}) {
        const auto mine = visible_cases(w.server, token);
        const auto queue = w.queue(token);
        ASSERT_FALSE(queue.as_array().empty()) << "the demo's runs wait with no worker";
        std::int64_t queued = 0;
        std::int64_t last_position = 0;
        for (const auto& r : queue.as_array()) {
            const auto c = r.at("case_id").as_int64();
            EXPECT_TRUE(mine.count(c)) << json::serialize(r);
            if (r.at("status") == "queued") {
                ++queued;
                // `last_position` starts at 0, so waiting rows must arrive as 1, 2, 3 in that
                // order. A jump from 1 to 3 would mean that a job the caller cannot see was
                // counted.
                EXPECT_EQ(r.at("queue_position").as_int64(), last_position + 1)
                    << "positions count only the caller's waiting rows";
                last_position = r.at("queue_position").as_int64();
            }
        }
        const auto stats = call(w.server, "GET", "/api/pipeline/queue/stats", token);
        // The counter is compared with rows counted above, which works while the caller has no
        // more than the 1000 rows asked for.
        EXPECT_EQ(stats.at("queued").as_int64(), queued) << json::serialize(stats);
        // Waiting runs count as runnable even though no worker is there to take them.
        EXPECT_EQ(stats.at("pending_runnable").as_int64(), queued);
        EXPECT_EQ(stats.at("worker_available"), false) << "this instance runs no workers";
    }
    // The other firm's case never shows, whatever the filter.
    for (const char* query : {"?limit=1000", "?limit=1000&status=queued", "?status=staged"}) {
        const auto queue = w.queue(w.sofia, query);
        for (const auto& r : queue.as_array()) {
            EXPECT_NE(r.at("case_id").as_int64(), w.case_id) << query;
        }
    }
    // A small limit cuts the list to exactly that many rows, so this needs a caller with at least
    // two.
    EXPECT_EQ(w.queue(w.eleanor, "?limit=2").as_array().size(), 2u);
    for (const char* bad : {"?limit=0", "?limit=x", "?limit=100000"}) {
        call(w.server, "GET", std::string("/api/pipeline/queue") + bad, w.eleanor, 422);
    }
}

// Stages two documents, has an outsider try to move them, then moves them twice to show that the
// second request finds nothing left to do.
TEST(QueueHttp, ProcessStagedMovesACasesStagedDocumentsOnOnce) {
    QueueWorld w;
    ASSERT_GE(w.docs.size(), 3u);
    w.stage(w.docs[0]);
    w.stage(w.docs[1]);
    const auto staged = w.queue(w.eleanor, "?limit=1000&status=staged");
    // Exactly two rows also means the demo shows this caller no staged documents of its own.
    ASSERT_EQ(staged.as_array().size(), 2u) << json::serialize(staged);
    const auto& row = *row_for(staged, w.docs[0]);
    // A staged document has no job yet, so the row has no queue id and can only be found by its
    // document id.
    EXPECT_TRUE(row.at("queue_id").is_null());
    EXPECT_EQ(row.at("status"), "staged");
    EXPECT_EQ(call(w.server, "GET", "/api/pipeline/queue/stats", w.eleanor).at("staged"), 2);

    const auto path = "/api/pipeline/queue/process-staged?case_id=" + std::to_string(w.case_id);
    // The outsider gets 404, the same status as the unknown id 999999 below, so the answer does
    // not reveal that the case exists.
    const auto refused = call(w.server, "POST", path, w.sofia, 404);
    EXPECT_EQ(refused.at("detail"), "Case not found");
    EXPECT_EQ(w.queue(w.eleanor, "?status=staged").as_array().size(), 2u) << "nothing moved";

    const auto first = call(w.server, "POST", path, w.eleanor);
    // The inner parentheses keep the macro from splitting the braced value at its commas.
    EXPECT_EQ(first, (json::value{{"processed", 2}, {"failed", 0}}));
    const auto again = call(w.server, "POST", path, w.eleanor);
    EXPECT_EQ(again, (json::value{{"processed", 0}, {"failed", 0}}));
    EXPECT_TRUE(w.queue(w.eleanor, "?status=staged").as_array().empty());
    const auto queue = w.queue(w.eleanor);
    for (const auto id : {w.docs[0], w.docs[1]}) {
        const auto* r = row_for(queue, id);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->at("stage"), "queued");
        EXPECT_TRUE(r->at("queue_id").is_int64());
    }
    // Counting only queued jobs leaves out the runs that `stage` cancelled, so 2 means one new run
    // for each document.
    auto runs =
        w.db.prepare("SELECT count(*) FROM jobs WHERE document_id IN (?, ?) AND state = 'queued'");
    runs.bind_all(w.docs[0], w.docs[1]);
    runs.step();
    EXPECT_EQ(runs.get_int(0), 2) << "one run each, however often it is asked";

    // A missing, empty or non-numeric id is a malformed request (422); a well-formed id of no case
    // is 404.
    for (const auto& [query, status] : std::vector<std::pair<std::string, int>>{
             {"", 422}, {"?case_id=", 422}, {"?case_id=abc", 422}, {"?case_id=999999", 404}}) {
        call(w.server, "POST", "/api/pipeline/queue/process-staged" + query, w.eleanor, status);
    }
}

TEST(QueueHttp, ARunningRowShowsItsStepAndFailuresAreToldFromNoTextOutcomes) {
    QueueWorld w;
    ASSERT_GE(w.docs.size(), 4u);
    const auto running = w.docs[0], failed = w.docs[1], junk = w.docs[2], spent = w.docs[3];
    // The lease runs until 2999, so the job looks held by a live worker and not abandoned. Its
    // `progress` value is what the row must show as its stage.
    w.run(
        "UPDATE jobs SET state = 'running', lease_owner = 'elsewhere', lease_expires = "
        "'2999-01-01T00:00:00Z', started_at = '2026-12-01T00:00:00Z', progress = 'ocr' "
        "WHERE document_id = ?",
        running);
    w.finish(failed, "attention_required", "Processing failed: the file is damaged", "", false);
    // Junk gets both a summary and a skip reason, and the row is expected to show the skip reason
    // as its message.
    w.finish(junk, "attention_required", "No readable text: OCR found marks",
             "no_text_recoverable: OCR found marks on 2 pages but no readable words", true);
    w.finish(spent, "attention_required", "Processing failed: the file is damaged", "", false);
    // Five retries used equals the limit, which is the one difference between `spent` and
    // `failed`.
    w.run("UPDATE documents SET retry_count = 5 WHERE id = ?", spent);

    const auto queue = w.queue(w.eleanor);
    const auto& run = *row_for(queue, running);
    EXPECT_EQ(run.at("status"), "processing");
    EXPECT_EQ(run.at("stage"), "ocr");
    EXPECT_EQ(queue.as_array().front().at("status"), "processing") << "running rows lead";

    // The flags expected of one ended document. They are separate: junk may be retried but calls
    // for no action, while a spent failure calls for action but can no longer be retried.
    struct Want {
        std::int64_t id;
        const char* message;
        bool actionable, retryable, needs_decision;
    };
    for (const auto& c : std::vector<Want>{
             {failed, "Processing failed: the file is damaged", true, true, false},
             {junk, "no_text_recoverable: OCR found marks on 2 pages but no readable words", false,
              true, false},
             {spent, "Processing failed: the file is damaged", true, false, true},
         }) {
        const auto* r = row_for(queue, c.id);
        ASSERT_TRUE(r) << c.message;
        EXPECT_EQ(r->at("stage"), "failed");
        EXPECT_EQ(r->at("error_message"), c.message);
        EXPECT_EQ(r->at("actionable_failure"), c.actionable) << c.message;
        EXPECT_EQ(r->at("retryable"), c.retryable) << c.message;
        EXPECT_EQ(r->at("needs_decision"), c.needs_decision) << c.message;
        EXPECT_EQ(r->at("retry_limit"), 5);
        EXPECT_EQ(r->at("is_legacy"), false);
    }
    const auto stats = call(w.server, "GET", "/api/pipeline/queue/stats", w.eleanor);
    EXPECT_EQ(stats.at("active"), 1) << json::serialize(stats);
    // `failed` and `spent` make two.
    EXPECT_EQ(stats.at("failed_attention"), 2) << "junk is no failure to attend to";
    // Only `failed` counts here: the junk row says it is retryable too, but it is not counted as a
    // failure.
    EXPECT_EQ(stats.at("retryable_failures"), 1);
    EXPECT_EQ(stats.at("decision_failures"), 1);
    // Another firm's counters do not move.
    const auto other = call(w.server, "GET", "/api/pipeline/queue/stats", w.sofia);
    EXPECT_EQ(other.at("active"), 0);
    EXPECT_EQ(other.at("failed_attention"), 0);
}

}  // namespace
