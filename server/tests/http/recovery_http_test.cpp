// Ingestion integrity and recovery against the real service: a document's retry up to its limit,
// dismissal (idempotent, gone from lists, counts and answers), the case's durable bulk retry,
// portfolio recovery inside the caller's cases, and the start-up audit.

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <filesystem>
#include <set>

#include "documents/files.hpp"
#include "store/database.hpp"
#include "support/demo_users.hpp"
#include "support/jobs.hpp"
#include "support/server_process.hpp"
#include "support/sse.hpp"

using namespace merid::test;
namespace json = boost::json;
namespace fs = std::filesystem;
using merid::server::store::Connection;

namespace {

using Tokens = std::map<std::string, std::string>;

// Signs in every demo account once and keys the tokens by email; `at()` with an unknown email
// throws.
Tokens sign_in(const ServerProcess& server) {
    Tokens t;
    for (const auto& c : server.credentials()) t[c.email] = server.login(c);
    return t;
}

// The body comes before the expected status, so a caller that checks only for a refusal passes an
// empty body first. A wrong status does not stop the test, and an unparsable answer comes back as
// null.
json::value call(const ServerProcess& server, const std::string& method, const std::string& path,
                 const std::string& token, const std::string& body = "", int want = 200) {
    const auto r = server.send(method, path, body, token);
    EXPECT_EQ(r.status, want) << method << " " << path << ": " << r.body;
    boost::system::error_code ec;
    auto v = json::parse(r.body, ec);
    return ec ? json::value() : v;
}

// `rest` brings its own leading slash, unlike the action given to `document_path`.
std::string case_path(std::int64_t case_id, const std::string& rest) {
    return "/api/pipeline/case/" + std::to_string(case_id) + rest;
}

// The id is a document's, not a job's, although the path runs through the queue.
std::string document_path(std::int64_t id, const std::string& action) {
    return "/api/pipeline/queue/" + std::to_string(id) + "/" + action;
}

// What the caller may see according to the service itself; `case_only_for` compares two of these
// sets.
std::set<std::int64_t> visible_cases(const ServerProcess& server, const std::string& token) {
    std::set<std::int64_t> ids;
    const auto list = call(server, "GET", "/api/cases", token);
    for (const auto& row : list.at("cases").as_array()) ids.insert(row.at("id").as_int64());
    return ids;
}

// A case with documents that `owner` sees and `outsider` does not.
std::int64_t case_only_for(const ServerProcess& server, const Tokens& t, const std::string& owner,
                           const std::string& outsider) {
    // Sets iterate in ascending order, so the lowest matching id is taken and the choice is stable
    // for the same data.
    const auto theirs = visible_cases(server, t.at(outsider));
    for (auto id : visible_cases(server, t.at(owner))) {
        if (!theirs.count(id)) return id;
    }
    // Records the failure without stopping the test, and the 0 returned then matches no case the
    // caller sees.
    ADD_FAILURE() << "no case only " << owner << " sees";
    return 0;
}

// The test's own look into the service's store, to set up outcomes and check the jobs.
struct Store {
    Connection c;
    // Where the stored files lie, so a test can delete one behind the service's back.
    fs::path documents;
    // Takes a data directory rather than a service, so it works beside a running service and also
    // between two of them, when none is running.
    explicit Store(const fs::path& data_dir)
        : c(data_dir / "merid.sqlite3"), documents(data_dir / "documents") {}

    // Reads the first column of the first row. The query needs one placeholder and must yield a
    // row, which an aggregate such as `count(*)` does even when nothing matches.
    std::int64_t scalar(const std::string& sql, std::int64_t id) {
        auto st = c.prepare(sql);
        st.bind(1, id);
        st.step();
        return st.get_int(0);
    }
    // The same for a query without placeholders, used for counts over the whole store.
    std::int64_t count(const std::string& sql) {
        auto st = c.prepare(sql);
        st.step();
        return st.get_int(0);
    }
    void run(const std::string& sql, std::int64_t id) { c.prepare(sql).bind_all(id).run(); }
    // Id order lets the tests speak of the first and second document and mean the same ones each
    // time.
    std::vector<std::int64_t> documents_of(std::int64_t case_id) {
        auto st = c.prepare("SELECT id FROM documents WHERE case_id = ? ORDER BY id");
        st.bind(1, case_id);
        std::vector<std::int64_t> ids;
        while (st.step()) ids.push_back(st.get_int(0));
        return ids;
    }
    // Removes the document's stored file, so every processing run of it fails.
    void lose_file(std::int64_t id) {
        // The file's place comes from the content hash, not from the document's name or id.
        // Documents with identical content therefore share a path, and removing one's file removes
        // it for the others.
        auto st = c.prepare("SELECT sha256 FROM documents WHERE id = ?");
        st.bind(1, id);
        ASSERT_TRUE(st.step());
        fs::remove(documents / merid::server::documents::FileStore::storage_key(st.get_text(0)));
    }
    // The document as a processing run that failed for good leaves it.
    void fail(std::int64_t id) {
        // The file goes first, so a later retry really fails again and the tests can count
        // failures after it. Writing the row alone would let a retry repair the document.
        lose_file(id);
        // `retry_count` is left alone, so a document failed this way still has its retries ahead
        // of it.
        run("UPDATE documents SET text_extracted = 0, has_chunks = 0, operational_state = "
            "'attention_required', extraction_summary = 'Processing failed: the stored file is "
            "missing' WHERE id = ?",
            id);
    }
    // Retries that were asked for, which the service counts apart from the attempts a single job
    // makes.
    std::int64_t retry_count(std::int64_t id) {
        return scalar("SELECT retry_count FROM documents WHERE id = ?", id);
    }
};

// Each received document must fall into one of the seven groups: 10 received could be 8 processed,
// 1 failed and 1 dismissed. A document in no group, or in two, breaks the sum. `unaccounted` is
// itself a group, so tests that care check it separately.
void expect_adds_up(const json::value& v) {
    const auto& o = v.as_object();
    std::int64_t parts = 0;
    for (const char* k :
         {"processed", "processing", "failed", "junk", "skipped", "dismissed", "unaccounted"}) {
        parts += o.at(k).as_int64();
    }
    EXPECT_EQ(o.at("received").as_int64(), parts) << json::serialize(v);
}

// `list` names the array to search, such as "failures" or "dismissed". The result points into
// `lists` and is null when the document is not there.
const json::object* entry_for(const json::value& lists, const char* list, std::int64_t id) {
    for (const auto& e : lists.at(list).as_array()) {
        if (e.at("document_id").as_int64() == id) return &e.as_object();
    }
    return nullptr;
}

// Runs with workers, so each retry is really processed and really fails, because the document's
// file is gone.
TEST(RecoveryHttp, RetryRerunsADocumentUntilItsLimitAndThenAsksForADecision) {
    ServerProcess server;
    const auto t = sign_in(server);
    // The demo's own runs must end first; otherwise one could still be reading the file that is
    // about to be removed, or add a job while jobs are being counted.
    wait_for_jobs(server);
    Store db(server.data_dir());
    const auto case_id = case_only_for(server, t, kEleanor, kSofia);
    const auto doc = db.documents_of(case_id).at(0);
    // Only the file is removed and the row is left as processed, so it is the first retry that
    // turns the document into a failure.
    db.lose_file(doc);

    // Retry number i must report a count of i, and the document stays retryable for 1 to 4 but not
    // after 5.
    for (int i = 1; i <= 5; ++i) {
        const auto r = call(server, "POST", document_path(doc, "retry"), t.at(kEleanor));
        EXPECT_EQ(r.at("ok"), true);
        EXPECT_EQ(r.at("status"), "reprocessing");
        EXPECT_EQ(r.at("work"), "ocr_reindex");
        EXPECT_EQ(r.at("retry_count").as_int64(), i);
        EXPECT_EQ(r.at("retry_limit").as_int64(), 5);
        // The request only queues the work, so the outcome can be read once the jobs have ended.
        wait_for_jobs(server);
        // Read as the viewer, a role that may look at failures although it may not retry or
        // dismiss.
        const auto lists = call(server, "GET", case_path(case_id, "/failures"), t.at(kViewer));
        const auto* e = entry_for(lists, "failures", doc);
        ASSERT_NE(e, nullptr) << lists;
        EXPECT_EQ(e->at("reason"), "the stored file is missing");
        EXPECT_EQ(e->at("kind"), "file");
        EXPECT_EQ(e->at("retry_count").as_int64(), i);
        EXPECT_EQ(e->at("retryable"), i < 5);
    }
    // The payload filter picks the five retry jobs and leaves out the demo's first run. A minimum
    // of 5 means that none of them gave up early, so one retry stands for several attempts.
    EXPECT_EQ(db.scalar("SELECT min(attempts) FROM jobs WHERE document_id = ? AND "
                        "payload LIKE '%\"reason\":\"retry\"%'",
                        doc),
              5)
        << "each retry's run made its own attempts, counted apart from the retries";

    // Taken just before the refused request, to show afterwards that it added no job.
    const auto jobs_before = db.scalar("SELECT count(*) FROM jobs WHERE document_id = ?", doc);
    // A retry over the limit is not an HTTP error: the status is still 200, and `ok` and `status`
    // carry the refusal.
    const auto refused = call(server, "POST", document_path(doc, "retry"), t.at(kEleanor));
    EXPECT_EQ(refused.at("ok"), false);
    EXPECT_EQ(refused.at("status"), "needs_decision");
    EXPECT_NE(refused.at("detail").as_string().find("limit"), std::string::npos);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM jobs WHERE document_id = ?", doc), jobs_before);

    const auto integrity = call(server, "GET", case_path(case_id, "/integrity"), t.at(kViewer));
    EXPECT_EQ(integrity.at("failed").as_int64(), 1);
    expect_adds_up(integrity);
    const auto preview =
        call(server, "GET", "/api/pipeline/portfolio/retry-preview", t.at(kEleanor));
    // Once its retries are spent the document moves from `failures` to `needs_decision`, while the
    // case's integrity above still counts it as failed.
    EXPECT_EQ(preview.at("totals").at("needs_decision").as_int64(), 1);
    EXPECT_EQ(preview.at("totals").at("failures").as_int64(), 0);
    ASSERT_EQ(preview.at("cases").as_array().size(), 1u);
    EXPECT_EQ(preview.at("cases").at(0).at("case_id").as_int64(), case_id);
    EXPECT_EQ(preview.at("cases").at(0).at("needs_decision").as_int64(), 1);
}

// Dismisses a document that an answer has just cited, then looks for it in each place that should
// have dropped it and in those that should keep its record.
TEST(RecoveryHttp, ADismissedDocumentKeepsItsHistoryAndLeavesListsCountsAndAnswers) {
    ServerProcess server;
    const auto t = sign_in(server);
    wait_for_jobs(server);
    const auto case_id = case_only_for(server, t, kEleanor, kSofia);
    // Puts the same question each time and returns the stream's closing event. Without that event
    // it records a failure and returns an empty object, on which the caller's next `at()` throws.
    const auto ask = [&] {
        json::object q{{"query", "What happened on the day of the accident?"},
                       {"scope", "within_case"},
                       {"case_id", case_id},
                       {"model", "fast"},
                       {"response_mode", "targeted"},
                       {"include_brevholt", false}};
        const auto r = server.send("POST", "/api/chat/stream", json::serialize(q), t.at(kEleanor));
        const auto ev = parse_sse(r.body);
        EXPECT_NE(ev.find("done"), nullptr) << r.body.substr(0, 300);
        return ev.find("done") ? *ev.find("done") : json::object{};
    };
    const auto before = ask();
    ASSERT_FALSE(before.at("citations").as_array().empty());
    // A document the answer really cited, so its absence from the later answer can be laid to the
    // dismissal and not to the question.
    const auto doc = before.at("citations").at(0).at("document_id").as_int64();
    // Reads the count from the case list. It gives -1 when the case is not listed, a number no
    // real count can have.
    const auto case_doc_count = [&] {
        const auto list = call(server, "GET", "/api/cases", t.at(kEleanor));
        for (const auto& row : list.at("cases").as_array()) {
            if (row.at("id").as_int64() == case_id) return row.at("doc_count").as_int64();
        }
        return std::int64_t{-1};
    };
    const auto listed_before = case_doc_count();
    // `const auto` copies the number out of the temporary response; a reference to it would dangle
    // after this statement.
    const auto received_before =
        call(server, "GET", case_path(case_id, "/integrity"), t.at(kEleanor)).at("received");

    // Roles that may not dismiss get 403, while an attorney of another firm is told that the
    // document does not exist. These run before the real dismissal, whose `already_dismissed` of
    // false then shows that none of them took effect.
    const struct {
        std::string email;
        int status;
        const char* detail;
    } refusals[] = {
        {kViewer, 403, "Your role does not allow this."},
        {kCfo, 403, "Your role does not allow this."},
        {kSofia, 404, "Document not found"},
    };
    for (const auto& r : refusals) {
        const auto v =
            call(server, "POST", document_path(doc, "dismiss"), t.at(r.email), "", r.status);
        EXPECT_EQ(v.at("detail"), r.detail) << r.email;
    }

    const auto first = call(server, "POST", document_path(doc, "dismiss"), t.at(kEleanor));
    EXPECT_EQ(first.at("ok"), true);
    EXPECT_EQ(first.at("status"), "dismissed");
    EXPECT_EQ(first.at("already_dismissed"), false);
    // A colleague repeats the dismissal. The time and person of the first one must come back, so a
    // repeat does not rewrite who did it and when.
    const auto again = call(server, "POST", document_path(doc, "dismiss"), t.at(kMarcus));
    EXPECT_EQ(again.at("already_dismissed"), true);
    EXPECT_EQ(again.at("dismissed_at"), first.at("dismissed_at"));
    EXPECT_EQ(again.at("dismissed_by"), first.at("dismissed_by"));

    const auto detail =
        call(server, "GET", "/api/cases/" + std::to_string(case_id), t.at(kEleanor));
    for (const auto& d : detail.at("documents").as_array()) {
        EXPECT_NE(d.at("id").as_int64(), doc) << "a dismissed document is not listed";
    }
    // The case page and the case list must both drop by one, so the two counts cannot drift apart.
    EXPECT_EQ(detail.at("doc_count").as_int64(), listed_before - 1);
    EXPECT_EQ(case_doc_count(), listed_before - 1);

    const auto integrity = call(server, "GET", case_path(case_id, "/integrity"), t.at(kEleanor));
    // Dismissal moves the document between groups without lowering `received`, which is why the
    // sum still holds.
    EXPECT_EQ(integrity.at("received"), received_before) << "its record stays received";
    EXPECT_EQ(integrity.at("dismissed").as_int64(), 1);
    expect_adds_up(integrity);
    const auto lists = call(server, "GET", case_path(case_id, "/failures"), t.at(kEleanor));
    const auto* kept = entry_for(lists, "dismissed", doc);
    ASSERT_NE(kept, nullptr) << lists;
    EXPECT_EQ(kept->at("dismissed_at"), first.at("dismissed_at"));
    EXPECT_EQ(kept->at("retryable"), false);

    const auto after = ask();
    for (const auto& c : after.at("citations").as_array()) {
        EXPECT_NE(c.at("document_id").as_int64(), doc) << "its passages are not retrieved";
    }
    // Checks the documents the question was run over as well as the citations, since a document
    // can be in scope without being cited.
    for (const auto& id : after.at("effective_document_ids").as_array()) {
        EXPECT_NE(id.as_int64(), doc);
    }
    // A dismissed document is refused for that reason, again with status 200 and `ok` false.
    const auto retry = call(server, "POST", document_path(doc, "retry"), t.at(kEleanor));
    EXPECT_EQ(retry.at("ok"), false);
    EXPECT_EQ(retry.at("status"), "dismissed");
}

// Four steps share one data directory: a seeded service, edits with no service running, a service
// without workers that accepts the bulk retry, and one with workers that must carry it out.
TEST(RecoveryHttp, ACaseBulkRetryIsDurableAndRunsOnceAtATime) {
    const auto dir = make_temp_dir("merid-bulk");
    std::int64_t case_id = 0;
    std::vector<std::int64_t> failed;
    {
        ServerProcess seeded(true, {}, dir);
        const auto t = sign_in(seeded);
        // Lets the demo's jobs end, so the later services find no work other than what this test
        // creates.
        wait_for_jobs(seeded);
        case_id = case_only_for(seeded, t, kEleanor, kSofia);
        seeded.stop();
    }
    {
        Store db(dir);
        const auto docs = db.documents_of(case_id);
        // Two documents are failed and at least one is left whole, so a count of 2 below cannot
        // simply mean the whole case.
        ASSERT_GE(docs.size(), 3u);
        failed = {docs[0], docs[1]};
        for (auto id : failed) db.fail(id);
    }
    // Kept outside the blocks because the last service's jobs are matched to the bulk job that the
    // one before it created.
    std::int64_t bulk_job = 0;
    {
        // With no workers the bulk job cannot finish, so the second request is certain to find it
        // still open.
        ServerProcess idle(false, {"--job-workers", "0"}, dir);
        const auto t = sign_in(idle);
        const auto first = call(idle, "POST", case_path(case_id, "/retry-failed"), t.at(kEleanor));
        EXPECT_EQ(first.at("queued").as_int64(), 2);
        EXPECT_EQ(first.at("already_running"), false);
        bulk_job = first.at("job_id").as_int64();
        // A second request, even from another user, joins the open job: the count stays 2 rather
        // than growing to 4.
        const auto second = call(idle, "POST", case_path(case_id, "/retry-failed"), t.at(kMarcus));
        EXPECT_EQ(second.at("already_running"), true);
        EXPECT_EQ(second.at("queued").as_int64(), 2);
        call(idle, "POST", case_path(case_id, "/retry-failed"), t.at(kViewer), "", 403);
        call(idle, "POST", case_path(case_id, "/retry-failed"), t.at(kSofia), "", 404);
        const auto breakdown =
            call(idle, "GET", case_path(case_id, "/integrity/breakdown"), t.at(kViewer));
        // Both documents are still retryable here, as the bulk job has been accepted but has not
        // started on them.
        EXPECT_EQ(breakdown.at("recovery").at("retryable").as_int64(), 2);
        EXPECT_EQ(breakdown.at("file_ingestion").at("failed").as_int64(), 2);
        idle.stop();
    }
    {
        // Nobody asks for a retry again: this service must find the waiting bulk job in the store
        // by itself.
        ServerProcess working(false, {}, dir);
        wait_for_jobs(working);
        Store db(dir);
        for (auto id : failed) {
            EXPECT_EQ(db.retry_count(id), 1) << "the stopped service's bulk retry ran on restart";
            // The bulk job's id is joined into the text because `scalar` binds just one value. One
            // child job for each document shows that the restart did not run the bulk retry twice.
            EXPECT_EQ(db.scalar("SELECT count(*) FROM jobs WHERE document_id = ? AND parent_id = " +
                                    std::to_string(bulk_job),
                                id),
                      1);
        }
        const auto t = sign_in(working);
        const auto integrity =
            call(working, "GET", case_path(case_id, "/integrity"), t.at(kEleanor));
        EXPECT_EQ(integrity.at("failed").as_int64(), 2) << "their files are still missing";
        expect_adds_up(integrity);
        // `already_running` speaks of an open job, not of past ones, so after the first has ended
        // a new bulk retry is accepted and takes the same two documents.
        const auto next =
            call(working, "POST", case_path(case_id, "/retry-failed"), t.at(kEleanor));
        EXPECT_EQ(next.at("already_running"), false) << "the earlier bulk retry is over";
        EXPECT_EQ(next.at("queued").as_int64(), 2);
        // Lets the second bulk retry end before the service goes down and its directory is
        // removed.
        wait_for_jobs(working);
    }
    fs::remove_all(dir);
}

// Puts one failure in each firm and an empty document beside the first, so the counts show both
// who is reached and which kind of outcome is taken.
TEST(RecoveryHttp, PortfolioRecoveryNeverTouchesAnotherFirmsDocuments) {
    ServerProcess server;
    const auto t = sign_in(server);
    wait_for_jobs(server);
    Store db(server.data_dir());
    // One case is picked in each direction, so each user has a case that the other cannot see.
    const auto own = case_only_for(server, t, kEleanor, kSofia);
    const auto foreign = case_only_for(server, t, kSofia, kEleanor);
    const auto own_docs = db.documents_of(own);
    const auto own_failed = own_docs.at(0), own_empty = own_docs.at(1);
    const auto foreign_failed = db.documents_of(foreign).at(0);
    db.fail(own_failed);
    db.fail(foreign_failed);
    // No text was found and the outcome was accepted: a finished result, not a failure. This is
    // why `retryable` below is 1 and not 2.
    db.run(
        "UPDATE documents SET text_extracted = 0, has_chunks = 0, skip_reason = "
        "'no_text_found', operational_state = 'accepted_terminal' WHERE id = ?",
        own_empty);

    const auto breakdown =
        call(server, "GET", case_path(own, "/integrity/breakdown"), t.at(kEleanor));
    EXPECT_EQ(breakdown.at("no_text_found").as_int64(), 1);
    EXPECT_EQ(breakdown.at("recovery").at("retryable").as_int64(), 1);

    // Returns the set of case ids for comparison together with the whole preview, so the totals
    // can be read from the same response.
    const auto preview_cases = [&](const std::string& email) {
        std::set<std::int64_t> ids;
        const auto p = call(server, "GET", "/api/pipeline/portfolio/retry-preview", t.at(email));
        for (const auto& c : p.at("cases").as_array()) ids.insert(c.at("case_id").as_int64());
        return std::make_pair(ids, p);
    };
    const auto [mine, preview] = preview_cases(kEleanor);
    EXPECT_EQ(mine, std::set<std::int64_t>{own});
    EXPECT_EQ(preview.at("totals").at("failures").as_int64(), 1);
    // Empty documents are counted apart from failures. Both of this user's documents lie in one
    // case, so the case total is 1.
    EXPECT_EQ(preview.at("totals").at("empty_ocr_candidates").as_int64(), 1);
    EXPECT_EQ(preview.at("totals").at("cases").as_int64(), 1);
    EXPECT_EQ(preview_cases(kSofia).first, std::set<std::int64_t>{foreign});

    // A wrong type for the flag and a body that is valid JSON but no object are both 422; text
    // that is not JSON at all is 400.
    const struct {
        std::string body;
        int status;
    } bad[] = {
        {R"({"include_empty_ocr":"yes"})", 422},
        {"[true]", 422},
        {"not json", 400},
    };
    for (const auto& b : bad) {
        const auto v = call(server, "POST", "/api/pipeline/portfolio/retry-failed", t.at(kEleanor),
                            b.body, b.status);
        EXPECT_TRUE(v.at("detail").is_string()) << b.body;
    }
    // Checked before the valid request, when the rejected bodies are the only ones that could have
    // left a job behind.
    EXPECT_EQ(db.count("SELECT count(*) FROM jobs WHERE kind = 'portfolio.retry_failed'"), 0);

    const auto started = call(server, "POST", "/api/pipeline/portfolio/retry-failed",
                              t.at(kEleanor), R"({"include_empty_ocr":false})");
    EXPECT_EQ(started.at("cases").as_int64(), 1);
    EXPECT_EQ(started.at("already_running"), false);
    wait_for_jobs(server);

    EXPECT_EQ(db.retry_count(own_failed), 1);
    EXPECT_EQ(db.retry_count(own_empty), 0) << "empty-text documents only when asked";
    EXPECT_EQ(db.retry_count(foreign_failed), 0);
    // A bulk retry's runs carry a parent job, so this finds a run that the recovery started for
    // the other firm's document and ignores that document's earlier ordinary runs.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM jobs WHERE document_id = ? AND parent_id IS NOT "
                        "NULL",
                        foreign_failed),
              0);
    // One portfolio job, and it ended as complete even though the document it retried failed
    // again.
    EXPECT_EQ(db.count("SELECT count(*) FROM jobs WHERE kind = 'portfolio.retry_failed' AND "
                       "state = 'complete'"),
              1);
}

// Leaves two documents without an outcome, one of them dismissed, and starts the service twice:
// first without workers to see what the audit queues, then with workers to see it processed.
TEST(RecoveryHttp, TheStartUpAuditQueuesDocumentsLeftWithoutAnOutcome) {
    const auto dir = make_temp_dir("merid-audit");
    std::int64_t case_id = 0, lost = 0, dismissed = 0;
    {
        ServerProcess seeded(true, {}, dir);
        const auto t = sign_in(seeded);
        wait_for_jobs(seeded);
        case_id = case_only_for(seeded, t, kEleanor, kSofia);
        seeded.stop();
    }
    {
        Store db(dir);
        const auto docs = db.documents_of(case_id);
        lost = docs.at(0);
        dismissed = docs.at(1);
        // No text, no skip reason and no waiting job: nothing explains what became of these
        // documents, which is the state the audit looks for.
        for (auto id : {lost, dismissed}) {
            db.run(
                "UPDATE documents SET text_extracted = 0, has_chunks = 0, operational_state = "
                "'pending_runnable', skip_reason = NULL WHERE id = ?",
                id);
        }
        // The two documents differ in nothing else set here, so dismissal accounts for the audit
        // passing this one over.
        db.run("UPDATE documents SET is_dismissed = 1 WHERE id = ?", dismissed);
    }
    {
        ServerProcess idle(false, {"--job-workers", "0"}, dir);
        // The jobs are read as soon as the service object exists, so the audit must have queued
        // its run by the time the service counts as started.
        Store db(dir);
        EXPECT_EQ(db.scalar("SELECT count(*) FROM jobs WHERE document_id = ? AND state = 'queued' "
                            "AND payload LIKE '%startup_audit%'",
                            lost),
                  1);
        // Any queued job would count here, whatever its payload, so this also rules out a run
        // queued for another reason.
        EXPECT_EQ(db.scalar("SELECT count(*) FROM jobs WHERE document_id = ? AND state = 'queued'",
                            dismissed),
                  0);
        const auto t = sign_in(idle);
        const auto integrity = call(idle, "GET", case_path(case_id, "/integrity"), t.at(kAdmin));
        // A document waiting for its audit run counts as processing, which is what takes it out of
        // `unaccounted`.
        EXPECT_EQ(integrity.at("processing").as_int64(), 1);
        EXPECT_EQ(integrity.at("unaccounted").as_int64(), 0);
        expect_adds_up(integrity);
        idle.stop();
    }
    {
        // This start audits again while the earlier run is still waiting in the store, which is
        // how a second run could arise.
        ServerProcess working(false, {}, dir);
        wait_for_jobs(working);
        Store db(dir);
        // The stored file was never removed, so the audit's run can restore the text.
        EXPECT_EQ(db.scalar("SELECT text_extracted FROM documents WHERE id = ?", lost), 1);
        // Without a condition on the state this counts finished runs as well, so 1 covers both
        // starts.
        EXPECT_EQ(db.scalar("SELECT count(*) FROM jobs WHERE document_id = ? AND "
                            "payload LIKE '%startup_audit%'",
                            lost),
                  1)
            << "the next start does not queue the audited document twice";
    }
    fs::remove_all(dir);
}

}  // namespace
