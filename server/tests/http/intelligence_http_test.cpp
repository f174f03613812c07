/*
 * Drives a real server process over HTTP and checks what it derives from case documents: quoted
 * facts, an analysis, sealed snapshots, briefings and a change feed. Tests built on Fixture start
 * from a seeded store whose background jobs have finished, send requests as users of different
 * roles and firms, then wait for jobs again before looking at the outcome. Many checks also open
 * the server's SQLite file directly, to compare stored rows with the HTTP answers or to plant
 * states that a normal run would not leave. The kill test shares one data directory between
 * successive servers, so the order of its blocks matters.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <filesystem>
#include <thread>

#include "intelligence/rules.hpp"
#include "intelligence/store.hpp"
#include "store/database.hpp"
#include "support/fake_provider.hpp"
#include "support/jobs.hpp"
#include "support/server_process.hpp"
#include "support/utf16.hpp"
#include "util/crypto.hpp"

using namespace merid::test;
namespace json = boost::json;
namespace intel = merid::server::intelligence;
using merid::server::store::Connection;

namespace {

// The first firm's cases in the six-case demo: the first never briefed, the second sealed and
// approved while current, the third sealed and approved and then given a later document.
constexpr std::int64_t kNeverBriefed = 2, kApproved = 4, kStale = 5, kFresh = kApproved;

// A running server with one session token for each kind of user the tests need. The constructor
// returns after the queued jobs are done, so tests can read counts and states without racing the
// seeding. Passing a directory and seed=false starts a server on a store that an earlier one left
// behind.
struct Fixture {
    ServerProcess server;
    // Session tokens, not names. attorney, viewer and other_firm are picked by e-mail from the
    // server's credentials and stay empty if no entry matches.
    std::string admin, attorney, viewer, other_firm;

    explicit Fixture(std::filesystem::path dir = {}, bool seed = true)
        : server(seed, {}, std::move(dir)) {
        merid::server::util::crypto_init();
        admin = server.login(server.user_with_role("admin"));
        for (const auto& c : server.credentials()) {
            if (c.email == "eleanor.whitcombe@whitcombe.example") attorney = server.login(c);
            if (c.email == "tom.galloway@whitcombe.example") viewer = server.login(c);
            if (c.email == "sofia.castellano@castellanobrandt.example")
                other_firm = server.login(c);
        }
        // Without this wait, the first request of a test could see cases still being read or
        // briefed.
        wait_for_jobs(server);
    }
    // Opens a separate connection to the server's own database file, so a test can read or write
    // rows behind the HTTP layer while the server runs.
    Connection db() const { return Connection(server.data_dir() / "merid.sqlite3"); }
    HttpResult get(const std::string& path, const std::string& token) const {
        return server.get(path, token);
    }
    HttpResult post(const std::string& path, const std::string& token,
                    const std::string& body = "") const {
        return server.send("POST", path, body, token);
    }
    // Appends rest unchanged, so it may carry a query: c(5, "/pulse?limit=10") gives
    // "/api/cases/5/pulse?limit=10", and an empty rest addresses the case itself.
    static std::string c(std::int64_t id, const std::string& rest) {
        return "/api/cases/" + std::to_string(id) + rest;
    }
    // The pipeline counterpart of c: p(2, "/status") gives "/api/pipeline/case/2/status".
    static std::string p(std::int64_t id, const std::string& rest) {
        return "/api/pipeline/case/" + std::to_string(id) + rest;
    }
};

// Parsing throws on malformed JSON, so an answer that is not JSON fails the test here. The HTTP
// status is not looked at, which lets the refusal checks use it too.
json::value body(const HttpResult& r) {
    return json::parse(r.body);
}

// Every stored fact: its document, range and quote, in one order.
std::vector<std::string> fact_rows(Connection& c, std::int64_t case_id = 0) {
    // A case_id of 0 turns the filter off and returns the facts of the whole store. Row ids are
    // left out and the order comes from the content, so two stores filled in a different insertion
    // order still compare equal, while a duplicated fact shows up as an extra element.
    auto st = c.prepare(
        "SELECT document_id || '|' || fact_key || '|' || normalized_value || '|' || char_start || "
        "'|' || char_end || '|' || quote FROM case_facts WHERE ?1 = 0 OR case_id = ?1 "
        "ORDER BY document_id, char_start, fact_key, normalized_value");
    st.bind(1, case_id);
    std::vector<std::string> out;
    while (st.step()) out.push_back(st.get_text(0));
    return out;
}

// Checks stored ranges against the stored text itself, for facts and then for briefing citations,
// so an offset error anywhere between reading and storing shows up as a differing quote.
TEST(IntelligenceHttp, EveryStoredQuoteIsItsDocumentTextOverItsRange) {
    Fixture f;
    auto c = f.db();
    // The three subqueries fetch the range and page of the chunk the fact was taken from. They
    // land in columns 5, 6 and 7, which the loop compares with the fact's own columns 1, 2 and 3.
    auto st = c.prepare(
        "SELECT f.quote, f.char_start, f.char_end, f.page, t.text, "
        "(SELECT char_start FROM chunks WHERE id = f.chunk_id) AS pc0, "
        "(SELECT char_end FROM chunks WHERE id = f.chunk_id) AS pc1, "
        "(SELECT page FROM chunks WHERE id = f.chunk_id) AS pp "
        "FROM case_facts f JOIN document_texts t ON t.document_id = f.document_id");
    int n = 0;
    while (st.step()) {
        ++n;
        // Offsets count UTF-16 units, not bytes, so both text and quote are converted before
        // slicing. An "é" takes two bytes in UTF-8 but one unit here, so slicing the UTF-8 string
        // would drift after the first such character.
        const auto text = utf16(st.get_text(4));
        const auto start = static_cast<std::size_t>(st.get_int(1));
        const auto end = static_cast<std::size_t>(st.get_int(2));
        // substr would quietly clip a range that runs past the end, so the bound is checked first.
        ASSERT_LE(end, text.size());
        EXPECT_EQ(text.substr(start, end - start), utf16(st.get_text(0)));
        // The fact must lie inside its chunk: the chunk starts at or before the fact, and ends at
        // or after it. The fact's page must be the chunk's page as well.
        EXPECT_LE(st.get_int(5), st.get_int(1));
        EXPECT_LE(st.get_int(2), st.get_int(6));
        EXPECT_EQ(st.get_int(3), st.get_int(7));
    }
    // Keeps the loop above from passing on an empty or nearly empty table.
    EXPECT_GT(n, 100) << "four of six cases were read";
    // The never-briefed case was not read; the others were, at the current rules.
    EXPECT_TRUE(fact_rows(c, kNeverBriefed).empty());
    EXPECT_FALSE(fact_rows(c, kFresh).empty());
    // Briefing citations quote their documents the same way.
    auto b = c.prepare("SELECT citations_json FROM case_briefings WHERE case_id = ?");
    b.bind(1, kFresh);
    ASSERT_TRUE(b.step());
    const auto citations = json::parse(b.get_text(0)).as_array();
    // An empty citation list would make the loop below check nothing.
    ASSERT_FALSE(citations.empty());
    for (const auto& cit : citations) {
        auto t = c.prepare("SELECT text FROM document_texts WHERE document_id = ?");
        t.bind(1, cit.at("document_id").as_int64());
        ASSERT_TRUE(t.step());
        const auto text = utf16(t.get_text(0));
        // Citations carry their range in a nested source_locator, in the same UTF-16 units and
        // document-wide offsets as the facts.
        const auto& loc = cit.at("source_locator");
        const auto s0 = static_cast<std::size_t>(loc.at("char_start").as_int64());
        const auto s1 = static_cast<std::size_t>(loc.at("char_end").as_int64());
        EXPECT_EQ(text.substr(s0, s1 - s0), utf16(std::string(cit.at("quote").as_string())));
    }
}

// Pins the JSON shapes that differ between endpoints: the analysis and its snapshots give the case
// id as a string, the pulse gives it as a number, and a case without an analysis answers with a
// bare null instead of an error.
TEST(IntelligenceHttp, CaseIdsBindAsEachReaderExpectsAndAnAbsentAnalysisIsNull) {
    Fixture f;
    EXPECT_EQ(f.get(f.c(kNeverBriefed, "/labor-law-analysis"), f.viewer).body, "null");
    const auto analysis = body(f.get(f.c(kFresh, "/labor-law-analysis"), f.viewer));
    // A JSON string never equals a JSON number, so this fails if the id is sent as 4 instead of
    // "4".
    EXPECT_EQ(analysis.at("case_id"), json::value(std::to_string(kFresh)));
    for (const auto* key : {"240(1)", "240(2)", "240(3)", "241(6)", "200"}) {
        EXPECT_TRUE(analysis.at("element_breakdown").as_object().contains(key)) << key;
    }
    const auto snaps = body(f.get(f.c(kFresh, "/labor-law-analysis/snapshots"), f.viewer));
    // The later [0] access needs an element, and exactly one snapshot shows that seeding sealed
    // this case once.
    ASSERT_EQ(snaps.as_array().size(), 1u);
    const auto& snap = snaps.as_array()[0];
    EXPECT_EQ(snap.at("case_id"), json::value(std::to_string(kFresh)));
    EXPECT_EQ(snap.at("application_payload").at("case_id"), json::value(std::to_string(kFresh)));
    // A SHA-256 digest written in hex has 64 characters.
    EXPECT_EQ(snap.at("snapshot_digest").as_string().size(), 64u);
    EXPECT_TRUE(snap.at("citation_validation").at("valid").as_bool());
    const auto pulse = body(f.get(f.c(kFresh, "/pulse?limit=10"), f.viewer));
    // Here the id is built from the integer, so the expected value is the number 4.
    EXPECT_EQ(pulse.at("case_id"), json::value(kFresh));
    EXPECT_TRUE(pulse.at("snapshot").at("has_snapshot").as_bool());
    EXPECT_FALSE(pulse.at("snapshot").at("is_stale").as_bool());

    // The seeded states: approved and current, approved then stale, never sealed.
    const auto approved = body(f.get(f.c(kApproved, "/labor-law-analysis/snapshots"), f.viewer));
    EXPECT_EQ(approved.as_array()[0].at("review_state"), json::value("approved"));
    const auto stale = body(f.get(f.c(kStale, "/labor-law-analysis/snapshots"), f.viewer));
    EXPECT_EQ(stale.as_array()[0].at("review_state"), json::value("approval_expired_or_stale"));
    EXPECT_TRUE(stale.as_array()[0]
                    .at("stale_reason")
                    .as_string()
                    .starts_with("Document added after sealing"));
    // With nothing sealed, the list is an empty array, unlike the single analysis above, which is
    // null.
    EXPECT_EQ(f.get(f.c(kNeverBriefed, "/labor-law-analysis/snapshots"), f.viewer).body, "[]");
    const auto never = body(f.get(f.c(kNeverBriefed, "/pulse"), f.viewer));
    EXPECT_FALSE(never.at("snapshot").at("has_snapshot").as_bool());
}

// Follows one unread case through its whole life: nothing extracted, two simultaneous requests
// sharing one run, extraction complete, then a briefing. The steps build on each other, since each
// expects the state the one before it left. The refusals at the end use an already briefed case.
TEST(IntelligenceHttp, ExtractRunsOncePerCaseAndReportsItsProgress) {
    Fixture f;
    const auto before = body(f.get(f.p(kNeverBriefed, "/status"), f.attorney));
    EXPECT_EQ(before.at("extracted_docs").as_int64(), 0);
    EXPECT_GT(before.at("pending_docs").as_int64(), 0);
    // No workflow_id is passed and no run exists yet, so the state is an empty object, not null.
    EXPECT_EQ(before.at("workflow_status"), json::object());
    EXPECT_FALSE(before.at("has_briefing").as_bool());

    // Each thread writes its own result, and both are joined before either is read, so no lock is
    // needed.
    HttpResult first, second;
    std::thread a([&] { first = f.post(f.p(kNeverBriefed, "/extract"), f.attorney); });
    std::thread b([&] { second = f.post(f.p(kNeverBriefed, "/extract"), f.admin); });
    a.join();
    b.join();
    ASSERT_EQ(first.status, 200) << first.body;
    ASSERT_EQ(second.status, 200) << second.body;
    const auto one = body(first), two = body(second);
    // Both callers get the same workflow id, so either can follow the shared run through the
    // status endpoint.
    EXPECT_EQ(one.at("workflow_id"), two.at("workflow_id"));
    EXPECT_EQ(one.at("workflow_id").as_string().size(), 36u);
    // A multiset, since either thread may win the race and the outcome should not depend on which.
    std::multiset<std::string> statuses = {std::string(one.at("status").as_string()),
                                           std::string(two.at("status").as_string())};
    // The outcome depends on timing. One "started" with "already_running" passes, and so does one
    // "started" with "no_work", when the run ended before the second request. Two times "started"
    // fails, because the count is then 2 and the other two counts are 0.
    EXPECT_TRUE(statuses.count("started") == 1 || statuses.count("already_running") == 2 ||
                statuses.count("no_work") == 1)
        << first.body << " " << second.body;
    {
        // The block ends the statement and connection before the wait below. The count covers jobs
        // in whatever state, so it stays 1 even if the run has already finished.
        auto c = f.db();
        auto st =
            c.prepare("SELECT count(*) FROM jobs WHERE kind = 'case.extract' AND case_id = ?");
        st.bind(1, kNeverBriefed);
        st.step();
        EXPECT_EQ(st.get_int(0), 1);
    }
    wait_for_jobs(f.server);
    const auto id = std::string(one.at("workflow_id").as_string());
    const auto after = body(f.get(f.p(kNeverBriefed, "/status?workflow_id=" + id), f.attorney));
    EXPECT_EQ(after.at("workflow_status").at("status"), json::value("completed"));
    // Compared with extractable_docs, not with a fixed number, so the check holds however many
    // documents the demo gives this case.
    EXPECT_EQ(after.at("extracted_docs"), after.at("extractable_docs"));
    EXPECT_EQ(after.at("pending_docs").as_int64(), 0);
    // An extraction run on its own does not write a briefing.
    EXPECT_FALSE(after.at("has_briefing").as_bool());
    // With no pending document left, a further request starts nothing and says so.
    EXPECT_EQ(body(f.post(f.p(kNeverBriefed, "/extract"), f.attorney)).at("status"),
              json::value("no_work"));
    EXPECT_NE(f.get(f.c(kNeverBriefed, "/labor-law-analysis"), f.viewer).body, "null");
    const auto read = body(f.get(f.c(kNeverBriefed, ""), f.viewer));
    for (const auto& d : read.at("documents").as_array()) {
        // Documents without extracted text or without chunks are skipped, since there is nothing
        // in them for the extraction to read.
        if (d.at("text_extracted").as_bool() && d.at("has_chunks").as_bool()) {
            EXPECT_TRUE(d.at("has_intelligence").as_bool()) << d.at("id");
        }
    }

    // A briefing run: has_briefing turns true once it is done, with its job's state beside it.
    const auto brief = body(f.post(f.p(kNeverBriefed, "/brief"), f.attorney));
    // A briefing can start although the extraction just reported "no_work": documents already read
    // do not stop it.
    EXPECT_EQ(brief.at("status"), json::value("started"));
    wait_for_jobs(f.server);
    const auto briefed = body(f.get(f.p(kNeverBriefed, "/status"), f.attorney));
    EXPECT_TRUE(briefed.at("has_briefing").as_bool());
    EXPECT_EQ(briefed.at("briefing_job").at("status"), json::value("completed"));
    const auto detail = body(f.get(f.c(kNeverBriefed, ""), f.viewer));
    EXPECT_TRUE(detail.at("case_briefing")
                    .at("briefing_text")
                    .as_string()
                    .starts_with("== SECTION 1: Summary =="));
    // Every "[Doc #…]" mention of the briefing finds the record of the fact it cites, with the
    // fact's quote and where it stands, so that the page can open the document at the passage.
    const auto& briefing_record = detail.at("case_briefing").as_object();
    // Both references point into detail, which has to stay alive for as long as they are used.
    const auto& stored = briefing_record.at("citations").as_array();
    ASSERT_FALSE(stored.empty());
    for (const auto& cit : stored) {
        // Rebuilds the mention from the record's fields. Document 12, chunk 3, page 2 gives "[Doc
        // #12 ch.3 p.2]", and that exact text must occur in the briefing, so a change to the
        // mention format has to be made here too.
        const auto mention = "[Doc #" + std::to_string(cit.at("document_id").as_int64()) + " ch." +
                             std::to_string(cit.at("chunk_index").as_int64()) + " p." +
                             std::to_string(cit.at("page").as_int64()) + "]";
        EXPECT_NE(briefing_record.at("briefing_text").as_string().find(mention), std::string::npos)
            << mention;
        EXPECT_FALSE(cit.at("quote").as_string().empty());
        // Strictly less, so a citation with an empty range fails.
        EXPECT_LT(cit.at("source_locator").at("char_start").as_int64(),
                  cit.at("source_locator").at("char_end").as_int64());
    }
    EXPECT_TRUE(body(f.get(f.c(kNeverBriefed, "/new-since-briefing"), f.viewer))
                    .at("has_briefing")
                    .as_bool());

    // Refusals: a role that may not write, a case of another firm, bad input.
    struct Refusal {
        // Filled by position in the table below, so the order of these members must match its
        // rows.
        const char* method;
        std::string path, token, body;
        int status;
    };
    const std::vector<Refusal> refusals = {
        {"POST", f.p(kFresh, "/extract"), f.viewer, "", 403},
        {"POST", f.p(kFresh, "/brief"), f.viewer, "", 403},
        {"GET", f.p(kFresh, "/status"), f.viewer, "", 403},
        {"POST", f.p(kFresh, "/extract"), f.other_firm, "", 404},
        {"GET", f.c(kFresh, "/labor-law-analysis"), f.other_firm, "", 404},
        {"GET", f.c(kFresh, "/pulse"), f.other_firm, "", 404},
        {"GET", f.c(kFresh, "/pulse?limit=0"), f.viewer, "", 422},
        {"GET", f.c(kFresh, "/pulse?limit=51"), f.viewer, "", 422},
        {"GET", f.c(kFresh, "/pulse?limit=ten"), f.viewer, "", 422},
    };
    // A viewer of the same firm gets 403, while another firm gets 404, as it would for a case that
    // does not exist. For the limit, 0 and 51 lie just outside the accepted range, and "ten" is
    // not a number at all.
    for (const auto& r : refusals) {
        const auto got = f.server.send(r.method, r.path, r.body, r.token);
        EXPECT_EQ(got.status, r.status) << r.method << " " << r.path << ": " << got.body;
        // Refusals share one shape, an object with a "detail" member, whatever their status.
        EXPECT_TRUE(body(got).as_object().contains("detail")) << got.body;
    }
}

// Two sides of one rule: the sealed content cannot be changed, not even by SQL, while a review can
// be recorded on the snapshot and leaves its digest as it was.
TEST(IntelligenceHttp, SealedSnapshotsRefuseChangeAndReviewsStayOutsideTheDigest) {
    Fixture f;
    const auto snaps = body(f.get(f.c(kFresh, "/labor-law-analysis/snapshots"), f.viewer));
    const auto& snap = snaps.as_array()[0];
    const auto id = snap.at("id").as_int64();
    const auto digest = std::string(snap.at("snapshot_digest").as_string());
    {
        auto c = f.db();
        // The digest is the SHA-256 of the sealed content, which neither an update nor a delete
        // may touch.
        auto st = c.prepare("SELECT snapshot_json FROM application_snapshots WHERE id = ?");
        st.bind(1, id);
        ASSERT_TRUE(st.step());
        // Hashes the stored text exactly as it is. Parsing and writing the JSON again could change
        // its spacing or member order, and with them the digest.
        EXPECT_EQ(merid::server::util::sha256_hex(st.get_text(0)), digest);
        for (const auto* sql :
             {"UPDATE application_snapshots SET snapshot_digest = 'x' WHERE id = ?",
              "UPDATE application_snapshots SET snapshot_json = '{}' WHERE id = ?",
              "UPDATE application_snapshots SET created_at = '2000-01-01' WHERE id = ?",
              "DELETE FROM application_snapshots WHERE id = ?"}) {
            // The statements go straight to the database, so the refusal holds below the HTTP
            // routes as well. Not the whole row is frozen, though: superseded_by_id is set later,
            // once a newer snapshot replaces this one.
            EXPECT_THROW(c.prepare(sql).bind_all(id).run(), merid::server::store::DbError) << sql;
        }
    }
    const auto review =
        f.c(kFresh, "/labor-law-analysis/snapshots/" + std::to_string(id) + "/review");
    // Filled by position: token, path, body, then the expected status.
    struct Case {
        std::string token, path, body;
        int status;
    };
    // Text that is not JSON gives 400, while valid JSON with an unknown or absent decision gives
    // 422. The last row is the one that succeeds, so the state read after the loop comes from it.
    const std::vector<Case> cases = {
        {f.viewer, review, R"({"decision":"approved"})", 403},
        {f.other_firm, review, R"({"decision":"approved"})", 404},
        {f.attorney, review, R"({"decision":"maybe"})", 422},
        {f.attorney, review, R"({"note":"no decision"})", 422},
        {f.attorney, review, "not json", 400},
        {f.attorney, f.c(kFresh, "/labor-law-analysis/snapshots/999999/review"),
         R"({"decision":"approved"})", 404},
        {f.attorney, review, R"({"decision":"needs_revision","note":"Check the EBT."})", 200},
    };
    for (const auto& c : cases) {
        const auto r = f.post(c.path, c.token, c.body);
        EXPECT_EQ(r.status, c.status) << c.path << " " << c.body << ": " << r.body;
    }
    const auto after = body(f.get(f.c(kFresh, "/labor-law-analysis/snapshots"), f.viewer));
    EXPECT_EQ(after.as_array()[0].at("review_state"), json::value("needs_revision"));
    EXPECT_EQ(after.as_array()[0].at("review_note"), json::value("Check the EBT."));
    // The review's state and note changed, the digest did not.
    EXPECT_EQ(after.as_array()[0].at("snapshot_digest"), json::value(digest));
    // A stale snapshot cannot be approved again.
    const auto stale = body(f.get(f.c(kStale, "/labor-law-analysis/snapshots"), f.viewer));
    const auto stale_id = stale.as_array()[0].at("id").as_int64();
    EXPECT_EQ(
        f.post(f.c(kStale, "/labor-law-analysis/snapshots/" + std::to_string(stale_id) + "/review"),
               f.attorney, R"({"decision":"approved"})")
            .status,
        409);
}

// Compares raw response bodies, so anything that varies from call to call, such as the time of the
// request, would break it if it entered the pulse. Then it changes the record and checks that the
// answer moves once and settles again.
TEST(IntelligenceHttp, PulseIsTheSameTextUntilTheRecordChanges) {
    Fixture f;
    const auto first = f.get(f.c(kStale, "/pulse?limit=10"), f.viewer).body;
    EXPECT_EQ(f.get(f.c(kStale, "/pulse?limit=10"), f.viewer).body, first);
    const auto pulse = json::parse(first);
    EXPECT_TRUE(pulse.at("snapshot").at("is_stale").as_bool());
    std::set<std::string> kinds, projections;
    for (const auto& c : pulse.at("recent_changes").as_array()) {
        kinds.insert(std::string(c.at("kind").as_string()));
    }
    for (const auto& p : pulse.at("projection_freshness").as_array()) {
        projections.insert(std::string(p.at("projection").as_string()));
    }
    // kinds is a set, so each count is 0 or 1 and the check asks that all four kinds occur. Other
    // kinds may be present too.
    EXPECT_TRUE(kinds.count("document_added") && kinds.count("snapshot_stale") &&
                kinds.count("snapshot_created") && kinds.count("briefing_generated"))
        << first;
    // Compared as a whole set, so a new projection fails this as surely as an absent one.
    EXPECT_EQ(projections,
              (std::set<std::string>{"action_items", "case_briefing", "case_facts",
                                     "deposition_intelligence", "labor_law_analysis"}));
    const auto& changes = pulse.at("recent_changes").as_array();
    // Newest first, with equal times allowed. Times are compared as strings, which gives time
    // order as long as they share one ISO 8601 format. Starting at 1 keeps the i - 1 access in
    // range.
    for (std::size_t i = 1; i < changes.size(); ++i) {
        EXPECT_GE(changes[i - 1].at("at").as_string(), changes[i].at("at").as_string());
    }
    // A run over the new document seals a new snapshot: the pulse changes, then holds again.
    ASSERT_EQ(body(f.post(f.p(kStale, "/extract"), f.attorney)).at("status"),
              json::value("started"));
    // The new snapshot is sealed by the background run, so reading the pulse earlier could still
    // return the old one.
    wait_for_jobs(f.server);
    const auto rebuilt = f.get(f.c(kStale, "/pulse?limit=10"), f.viewer).body;
    EXPECT_NE(rebuilt, first);
    EXPECT_EQ(f.get(f.c(kStale, "/pulse?limit=10"), f.viewer).body, rebuilt);
    const auto now = json::parse(rebuilt);
    EXPECT_FALSE(now.at("snapshot").at("is_stale").as_bool());
    // The seeded snapshot was version 1, and the run over the later document seals version 2.
    EXPECT_EQ(now.at("snapshot").at("version").as_int64(), 2);
    const auto list = body(f.get(f.c(kStale, "/labor-law-analysis/snapshots"), f.viewer));
    ASSERT_EQ(list.as_array().size(), 2u);
    // The list is newest first: element 1 is the old snapshot, which stays in the list and points
    // to its successor in element 0.
    EXPECT_EQ(list.as_array()[1].at("superseded_by_id"), list.as_array()[0].at("id"));
    EXPECT_EQ(
        body(f.get(f.c(kStale, "/pulse?limit=1"), f.viewer)).at("recent_changes").as_array().size(),
        1u);
}

// Builds the same record twice, once in an undisturbed store and once through two interrupted
// runs, then compares facts, analyses, briefings and digests. The blocks must run in this order,
// as each one leaves the directory in the state the next one starts from.
TEST(IntelligenceHttp, AKilledRunResumesWithoutDuplicatesAndTheSameRecordGivesTheSameResult) {
    // The record of a clean store.
    std::vector<std::string> clean_facts;
    // Keyed by case id. A case without a briefing or a current snapshot has no entry, so the final
    // comparison also notices one that appears or vanishes.
    std::map<std::int64_t, std::string> clean_analysis, clean_briefing, clean_digest;
    // Takes the results of the six demo cases from one store. Both stores go through this same
    // function, so differences can come from the stores alone.
    const auto collect = [](Fixture& f, std::map<std::int64_t, std::string>& analysis,
                            std::map<std::int64_t, std::string>& briefing,
                            std::map<std::int64_t, std::string>& digest) {
        auto c = f.db();
        for (std::int64_t id = 1; id <= 6; ++id) {
            // The viewer belongs to one firm, so for the other firm's cases this holds the
            // refusal, which must match between the stores as well.
            analysis[id] = f.get(f.c(id, "/labor-law-analysis"), f.viewer).body;
            auto b = c.prepare(
                "SELECT briefing_text FROM case_briefings WHERE case_id = ? ORDER BY id DESC");
            b.bind(1, id);
            // Sorted by descending id, so the first row is the newest briefing.
            if (b.step()) briefing[id] = b.get_text(0);
            auto d = c.prepare(
                "SELECT snapshot_digest FROM application_snapshots WHERE case_id = ? AND "
                "superseded_by_id IS NULL");
            d.bind(1, id);
            // A snapshot without a successor is the current one, so older versions are left out.
            if (d.step()) digest[id] = d.get_text(0);
        }
    };
    {
        Fixture clean;
        // A briefing request on the unread case also has its documents read, so this one call
        // yields both the facts and the briefing to compare with.
        ASSERT_EQ(clean.post(clean.p(kNeverBriefed, "/brief"), clean.attorney).status, 200);
        wait_for_jobs(clean.server);
        auto c = clean.db();
        clean_facts = fact_rows(c);
        collect(clean, clean_analysis, clean_briefing, clean_digest);
    }

    const auto dir = make_temp_dir("merid-intel-kill");
    {
        // Seeds the directory and lets its jobs finish, then stops in an orderly way, so the next
        // block can write to the database with no server at work on it.
        Fixture first(dir);
        first.server.stop();
    }
    {
        // What a run killed after its first committed documents leaves: some documents read,
        // the run itself still held by a worker that is gone.
        Connection c(dir / "merid.sqlite3");
        // Queues the run through the library instead of HTTP, so no worker can pick it up before
        // the rows below are changed.
        const auto run = intel::queue_case_run(c, intel::kCaseBriefKind, kNeverBriefed, 2);
        // The lease ended long ago, so the job looks like one whose worker died and is open to be
        // taken over.
        c.prepare(
             "UPDATE jobs SET state = 'running', lease_owner = 'worker-gone', attempts = 1, "
             "lease_expires = '2000-01-01T00:00:00.000Z' WHERE id = ?")
            .bind_all(run.run.job_id)
            .run();
        const auto ids = intel::documents_to_extract(c, kNeverBriefed);
        // More than two, so that after storing two documents at least one is still unread and the
        // resumed run has work left.
        ASSERT_GT(ids.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            const auto doc = intel::load_source(c, ids[i]);
            // Uses the same load, extract and store functions as the library offers, so these two
            // documents look properly read. The resumed run must not store their facts a second
            // time.
            intel::store_facts(c, *doc, intel::extract_facts(*doc));
        }
    }
    {
        // A second service kills its own run too, as soon as it is claimed.
        ServerProcess second(false, {}, dir);
        Connection c(dir / "merid.sqlite3");
        for (int i = 0; i < 3000; ++i) {
            // Prepared anew on each turn, so each read sees what the server has committed since.
            // The condition on lease_owner skips the planted state, which is "running" as well,
            // and waits for a live worker to claim the job.
            auto st = c.prepare(
                "SELECT count(*) FROM jobs WHERE kind = 'case.brief' AND case_id = ? AND "
                "state = 'running' AND lease_owner <> 'worker-gone'");
            st.bind(1, kNeverBriefed);
            st.step();
            if (st.get_int(0) > 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // kill, not stop: the worker gets no chance to finish or hand back its job.
        second.kill();
    }
    // The constructor waits for the jobs, so the interrupted run has been finished by the time the
    // checks start.
    Fixture resumed(dir, false);
    auto c = resumed.db();
    // One row per state. A single row "complete" with a count of 1 means the original job was
    // carried to its end, with no second job beside it; the final step() checks that no other
    // state follows.
    auto runs = c.prepare(
        "SELECT state, count(*) FROM jobs WHERE kind = 'case.brief' AND case_id = ? GROUP BY 1");
    runs.bind(1, kNeverBriefed);
    ASSERT_TRUE(runs.step());
    EXPECT_EQ(runs.get_text(0), "complete");
    EXPECT_EQ(runs.get_int(1), 1);
    EXPECT_FALSE(runs.step());
    auto briefings = c.prepare("SELECT count(*) FROM case_briefings WHERE case_id = ?");
    briefings.bind(1, kNeverBriefed);
    briefings.step();
    EXPECT_EQ(briefings.get_int(0), 1);
    // Compares the ordered rows of the whole store, so a fact stored twice, a lost one or a
    // shifted range all fail here.
    EXPECT_EQ(fact_rows(c), clean_facts) << "no duplicates, nothing lost";
    std::map<std::int64_t, std::string> analysis, briefing, digest;
    collect(resumed, analysis, briefing, digest);
    EXPECT_EQ(analysis, clean_analysis);
    EXPECT_EQ(briefing, clean_briefing);
    // Equal digests mean that the sealed JSON is the same byte for byte, so nothing specific to
    // one run, such as its time or its number of attempts, may enter the sealed content.
    EXPECT_EQ(digest, clean_digest);
    // With an error_code, remove_all reports a failure instead of throwing, so leftover files do
    // not fail the test.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace

namespace {

// Runs the server against a fake model provider, first with one that returns quotes and then with
// one that answers in prose. Facts from the model must quote the document, and facts from the
// rules must arrive either way.
TEST(IntelligenceHttp, AProviderAddsOnlyFactsItQuotesAndProseFallsBackToTheRules) {
    // Declared before the server and so destroyed after it, which keeps the provider reachable
    // while the server lives.
    FakeProvider fake;
    merid::server::util::crypto_init();
    // Started directly instead of through Fixture, which has no way to pass provider options or
    // environment variables. That is also why crypto_init and the login are done by hand here.
    ServerProcess server(
        true,
        std::vector<std::string>{"--provider-base-url", "openai=" + fake.base_url(),
                                 "--provider-model", "openai=fake-gpt"},
        std::filesystem::path{}, true,
        std::vector<std::string>{"MERID_OPENAI_API_KEY=sk-test-intel-0000"});
    const auto admin = server.login(server.user_with_role("admin"));
    wait_for_jobs(server);
    Connection c(server.data_dir() / "merid.sqlite3");
    // Counts a case's facts by the method that produced them, either "rule" or the model's name. A
    // method without facts has no entry, which is why callers use count before at.
    const auto methods = [&](std::int64_t case_id) {
        std::map<std::string, int> out;
        auto st = c.prepare("SELECT method, count(*) FROM case_facts WHERE case_id = ? GROUP BY 1");
        st.bind(1, case_id);
        while (st.step()) out[st.get_text(0)] = static_cast<int>(st.get_int(1));
        return out;
    };
    // The first firm's never-briefed case, read with the model's help.
    ASSERT_EQ(server.send("POST", "/api/pipeline/case/2/extract", "", admin).status, 200);
    wait_for_jobs(server);
    const auto with_model = methods(2);
    // at would throw on an absent key, so a case without rule facts counts as 0 and fails the
    // check cleanly.
    EXPECT_GT(with_model.count("rule") ? with_model.at("rule") : 0, 0);
    ASSERT_TRUE(with_model.count("fake-gpt")) << "the model's quoted facts are kept";
    {
        // Model facts obey the same range rule as rule facts. The assertion above guarantees that
        // this loop has at least one row.
        auto st = c.prepare(
            "SELECT f.quote, f.char_start, f.char_end, t.text FROM case_facts f JOIN "
            "document_texts t "
            "ON t.document_id = f.document_id WHERE f.case_id = 2 AND f.method = 'fake-gpt'");
        while (st.step()) {
            const auto text = utf16(st.get_text(3));
            const auto s0 = static_cast<std::size_t>(st.get_int(1));
            const auto s1 = static_cast<std::size_t>(st.get_int(2));
            EXPECT_EQ(text.substr(s0, s1 - s0), utf16(st.get_text(0)));
        }
        // Looks through all cases, not just this one, for the value and the wording that must not
        // have been stored.
        auto invented = c.prepare(
            "SELECT count(*) FROM case_facts WHERE normalized_value = '99' OR quote LIKE '%crane "
            "boom%'");
        invented.step();
        EXPECT_EQ(invented.get_int(0), 0) << "a quote no passage holds is dropped";
    }  // the reads end here, so later reads see later writes
    bool asked = false;
    // Goes through the requests the fake received and looks for the passage mark "[P0]" in the
    // last message of each. One match is enough, as the server may send other requests too.
    for (const auto& seen : fake.seen()) {
        const auto& messages = seen.body.at("messages").as_array();
        asked = asked ||
                messages.back().at("content").as_string().find("[P0]") != boost::json::string::npos;
    }
    EXPECT_TRUE(asked) << "the passages were sent";
    const auto snaps =
        json::parse(server.get("/api/cases/2/labor-law-analysis/snapshots", admin).body);
    // The seal names both sources. With a rules version of "7", for example, it would read
    // "rules:7+fake-gpt".
    EXPECT_EQ(snaps.as_array().at(0).at("sealed_by"),
              json::value(std::string("rules:") + intel::kExtractorVersion + "+fake-gpt"));

    // The other firm's never-briefed case, while the model answers in prose: rules only.
    fake.set_mode(FakeProvider::Mode::Prose);
    const auto started = server.send("POST", "/api/pipeline/case/1/extract", "", admin);
    ASSERT_EQ(started.status, 200);
    // Anything but "started" would mean that no run was queued, and the counts below would say
    // nothing about the fallback.
    ASSERT_EQ(json::parse(started.body).at("status"), json::value("started")) << started.body;
    wait_for_jobs(server);
    const auto prose = methods(1);
    EXPECT_FALSE(prose.empty());
    // One method, and it is "rule": the prose answer added no facts and did not stop the run.
    EXPECT_EQ(prose.size(), 1u);
    EXPECT_TRUE(prose.count("rule"));
}

}  // namespace

namespace {

// Covers two ways a case falls out of date. Correcting a document's type makes the sealed snapshot
// stale and ends its approval, and a case whose pending documents have all failed refuses to start
// a run.
TEST(IntelligenceHttp, ARetypedDocumentStalesTheSnapshotAndFailedReadsBlockTheUpdate) {
    Fixture f;
    const auto detail = body(f.get(f.c(kApproved, ""), f.viewer));
    const auto doc_id = detail.at("documents").as_array().at(0).at("id").as_int64();
    const auto r =
        f.server.send("PATCH", "/api/pipeline/document/" + std::to_string(doc_id) + "/type",
                      R"({"document_type":"surgical_report","source":"correct"})", f.attorney);
    ASSERT_EQ(r.status, 200) << r.body;
    // Read without waiting for jobs: the snapshot counts as stale as soon as the type change is
    // answered.
    const auto pulse = body(f.get(f.c(kApproved, "/pulse"), f.viewer));
    EXPECT_TRUE(pulse.at("snapshot").at("is_stale").as_bool());
    EXPECT_TRUE(pulse.at("snapshot")
                    .at("stale_reason")
                    .as_string()
                    .starts_with("Document retyped after sealing"));
    // Both conditions must hold for the same entry, so a promotion of some other document does not
    // count.
    bool promoted = false;
    for (const auto& c : pulse.at("recent_changes").as_array()) {
        promoted = promoted || (c.at("kind") == json::value("classification_promoted") &&
                                c.at("document_id") == json::value(doc_id));
    }
    EXPECT_TRUE(promoted) << pulse;
    const auto snaps = body(f.get(f.c(kApproved, "/labor-law-analysis/snapshots"), f.viewer));
    EXPECT_EQ(snaps.as_array()[0].at("review_state"), json::value("approval_expired_or_stale"));
    // The retyped document's facts were cleared; it waits for the case's next run.
    wait_for_jobs(f.server);
    const auto status = body(f.get(f.p(kApproved, "/status"), f.attorney));
    // Still 1 after the jobs have settled, so retyping does not start an extraction by itself, and
    // the case's other documents keep their facts.
    EXPECT_EQ(status.at("pending_docs").as_int64(), 1);

    // Every pending document of the never-briefed case failed for good: the update is blocked.
    {
        // Writes one failed extraction for each document of the case, at the current extractor
        // version, as if its attempts were used up. The values are bound in the order of the
        // question marks: version, then case id.
        auto c = f.db();
        c.prepare(
             "INSERT INTO document_extractions (document_id, case_id, extractor_version, state, "
             "attempts, error, updated_at) SELECT id, case_id, ?, 'failed', 3, 'unreadable', "
             "'2027-01-01T00:00:00.000Z' FROM documents WHERE case_id = ?")
            .bind_all(std::string(intel::kExtractorVersion), kNeverBriefed)
            .run();
    }
    const auto blocked = body(f.post(f.p(kNeverBriefed, "/extract"), f.attorney));
    // "blocked" is not "no_work": documents are still pending, but none of them may be tried
    // again, so a new run could achieve nothing.
    EXPECT_EQ(blocked.at("status"), json::value("blocked")) << blocked;
    EXPECT_EQ(blocked.at("retryable_pending_docs").as_int64(), 0);
    const auto counts = body(f.get(f.p(kNeverBriefed, "/status"), f.attorney));
    EXPECT_EQ(counts.at("failed_pending_docs"), counts.at("pending_docs"));
    // Without this, the equality above would also hold with both counts at 0.
    EXPECT_GT(counts.at("failed_pending_docs").as_int64(), 0);
}

}  // namespace
