// The docket provider adapter against a loopback provider: paging and a same-index source, a
// Retry-After honoured, a refused key, a download cut short, bytes that are not a PDF, a court
// order, and a service killed in the middle of a sync.

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "support/docket_helpers.hpp"
#include "support/fake_docket_provider.hpp"
#include "support/jobs.hpp"
#include "support/server_process.hpp"
#include "unit/extract_fixtures.hpp"

using namespace merid::test;
namespace json = boost::json;
namespace fs = std::filesystem;

namespace {

// Runs a real server process against a fake provider and drives it over HTTP: a sync fills the
// docket, then single rows are acquired. ProviderWorld logs in and picks the case. The tests set
// switches on the fake before or between requests and poll the docket until the background work
// shows its result. The fake has to exist before the ProviderWorld, because its base URL goes on
// the server's command line. Rows are found by name and have ids only once stored, so a completed
// sync comes before an acquire.
std::vector<std::string> provider_args(const FakeDocketProvider& fake) {
    return {"--docket-provider-url", fake.base_url(), "--docket-provider-name", "Test Dockets"};
}

// The key reaches the server through its environment. The first test expects the same text after
// "Bearer " in each request, so the two have to change together.
const std::vector<std::string> kKeyEnv = {"MERID_DOCKET_API_KEY=docket-test-key"};

// Ties one running server to an admin session and one case, so the helpers need only a path or a
// row name. case_id stays 0 when no listed case has a text index number.
struct ProviderWorld {
    ServerProcess server;
    std::string token;
    std::int64_t case_id = 0;

    // The defaults give a seeded server. The restart test passes the killed server's directory
    // with seed false, so the second process works on what the first one left.
    ProviderWorld(const FakeDocketProvider& fake, fs::path dir = {}, bool seed = true)
        : server(seed, provider_args(fake), std::move(dir), true, kKeyEnv) {
        token = server.login(server.user_with_role("admin"));
        // Copied out of the parsed answer, which is a temporary that is gone at the end of the
        // statement.
        const auto cases = json::parse(server.get("/api/cases", token).body).at("cases");
        for (const auto& c : cases.as_array()) {
            const auto* idx = c.as_object().if_contains("nyscef_index_number");
            // The field may be absent or null. The first case holding it as text ends the search.
            if (idx && idx->is_string()) {
                case_id = c.at("id").as_int64();
                break;
            }
        }
    }
    std::string base() const { return "/api/cases/" + std::to_string(case_id) + "/docket"; }
    json::object docket() const { return json::parse(server.get(base(), token).body).as_object(); }
    HttpResult post(const std::string& path) const {
        return server.send("POST", base() + path, "", token);
    }
    // Syncs and waits until the sync ends; its final state.
    std::string sync() const {
        // EXPECT is used because ASSERT macros return without a value and do not compile in a
        // method that returns one. 202 says only that the sync was accepted, hence the wait.
        EXPECT_EQ(post("/refresh").status, 202);
        std::string status;
        EXPECT_TRUE(eventually([&] {
            // Both end states stop the wait, so a failed sync is returned as such instead of being
            // polled until the wait gives up.
            status = std::string(docket().at("refresh").at("status").as_string());
            return status == "complete" || status == "failed";
        }));
        return status;
    }
    // A name without a row gives an empty string, so a poll that compares it with a state just
    // goes on.
    std::string acquisition_status(const std::string& name) const {
        const auto e = entry_named(docket(), name);
        return e ? std::string(e->at("acquisition_status").as_string()) : "";
    }
    // Unlike acquisition_status, this has no answer for a missing row: the name has to be on the
    // docket already.
    std::int64_t entry_id(const std::string& name) const {
        return entry_named(docket(), name)->at("id").as_int64();
    }
};

// Counts the requests whose line contains the given text, repeats included. The text may take in
// the method, as in "POST /v1/documents/d-p4/orders", to tell an order from other requests.
int requests_for(const FakeDocketProvider& fake, const std::string& part) {
    int n = 0;
    for (const auto& [line, auth] : fake.seen()) {
        if (line.find(part) != std::string::npos) ++n;
    }
    return n;
}

}  // namespace

TEST(DocketProviderHttp, ASyncPagesThroughEverySourceAndWaitsWhenAskedTo) {
    FakeDocketProvider fake;
    fake.busy_answers = 1;  // the first request is told to come back in a second
    ProviderWorld w(fake);
    ASSERT_GT(w.case_id, 0);
    // Jobs already queued finish first, so what the test sees afterwards comes from its own sync.
    wait_for_jobs(w.server);
    ASSERT_EQ(w.sync(), "complete");
    const auto d = w.docket();
    EXPECT_EQ(d.at("provider").at("name"), "Test Dockets");
    const auto& entries = d.at("entries").as_array();
    ASSERT_EQ(entries.size(), 6u) << "five rows of the case's record on three pages, one related";
    const auto related = entry_named(d, "THIRD-PARTY SUMMONS AND COMPLAINT");
    ASSERT_TRUE(related);
    EXPECT_FALSE(related->at("source_is_primary").as_bool());
    EXPECT_EQ(related->at("source_case_number"), "IDX-TP");
    EXPECT_EQ(related->at("source_caption"), "Third-party action");
    EXPECT_EQ(entry_named(d, "VERIFIED ANSWER")->at("source_is_primary"), true);
    // One request for each of the three pages. This is counted before the second sync, which would
    // add its own requests.
    EXPECT_EQ(requests_for(fake, "/cases/C-1/entries"), 3);
    EXPECT_GE(requests_for(fake, "/cases?index_number="), 2) << "asked again after the 429";
    for (const auto& [line, auth] : fake.seen()) EXPECT_EQ(auth, "Bearer docket-test-key") << line;
    EXPECT_EQ(entry_named(d, "NOTICE OF MOTION (MOTION #001)")->at("motion_sequence").as_int64(),
              1);

    // A second sync keeps the rows, by the provider's ids.
    ASSERT_EQ(w.sync(), "complete");
    EXPECT_EQ(w.docket().at("entries").as_array().size(), 6u);
    // d was read before the second sync, so equal ids show that the row was kept and not deleted
    // and inserted again.
    EXPECT_EQ(w.entry_id("VERIFIED ANSWER"),
              entry_named(d, "VERIFIED ANSWER")->at("id").as_int64());
}

TEST(DocketProviderHttp, ARefusedKeyFailsTheSyncInPlainWords) {
    FakeDocketProvider fake;
    fake.refuse_key = true;
    ProviderWorld w(fake);
    wait_for_jobs(w.server);
    ASSERT_EQ(w.sync(), "failed");
    const auto refresh = w.docket().at("refresh");
    // Compared word for word: a change to the server's wording has to be made here too.
    EXPECT_EQ(refresh.at("error"), "The court docket provider refused the configured key.");
}

// The steps share one server and depend on their order: the motion that fails first is asked for
// again at the end, once the fake serves proper files.
TEST(DocketProviderHttp, DownloadsRetryWhenCutShortFailOnNonPdfAndOrdersArrive) {
    FakeDocketProvider fake;
    // The document id is part of the text, so downloads of different documents differ in content.
    fake.set_pdf_maker([](const std::string& id) {
        return text_pdf({"Docket document " + id, "Filed with the county clerk."});
    });
    ProviderWorld w(fake);
    wait_for_jobs(w.server);
    ASSERT_EQ(w.sync(), "complete");
    merid::server::store::Connection db(w.server.data_dir() / "merid.sqlite3");
    // Taken after the sync and before the first acquire. Both unsuccessful downloads below have to
    // leave this count as it is.
    const auto documents_before = count_rows(db, "documents");

    // Bytes that are not a PDF end the acquisition failed; it can be asked for again.
    fake.not_pdf = true;
    ASSERT_EQ(
        w.post("/" + std::to_string(w.entry_id("NOTICE OF MOTION (MOTION #001)")) + "/acquire")
            .status,
        202);
    ASSERT_TRUE(eventually(
        [&] { return w.acquisition_status("NOTICE OF MOTION (MOTION #001)") == "failed"; }));
    const auto failed = entry_named(w.docket(), "NOTICE OF MOTION (MOTION #001)");
    EXPECT_EQ(failed->at("queue_status"), "failed");
    EXPECT_NE(std::string(failed->at("queue_error").as_string()).find("not a PDF"),
              std::string::npos);
    // The last step relies on this when it posts the same acquire again.
    EXPECT_TRUE(failed->at("can_acquire").as_bool());
    EXPECT_EQ(count_rows(db, "documents"), documents_before);

    // A download cut short stores nothing and is tried again later.
    fake.not_pdf = false;
    fake.cut_download = true;
    const auto answer = w.entry_id("VERIFIED ANSWER");
    ASSERT_EQ(w.post("/" + std::to_string(answer) + "/acquire").status, 202);
    // Waits until the provider has been asked, since the checks below would also pass if the
    // download had not yet begun.
    ASSERT_TRUE(eventually([&] { return requests_for(fake, "/documents/d-p3/download") >= 1; }));
    // The request is seen before its outcome is recorded, so the server gets half a second to deal
    // with the broken transfer.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_NE(w.acquisition_status("VERIFIED ANSWER"), "acquired");
    // "failed" here would mean that the server gave up at the first break instead of keeping the
    // work for later.
    EXPECT_NE(w.acquisition_status("VERIFIED ANSWER"), "failed");
    EXPECT_EQ(count_rows(db, "documents"), documents_before);
    fake.cut_download = false;
    // No second POST is sent: the server's own retry has to finish the download.
    EXPECT_TRUE(eventually([&] { return w.acquisition_status("VERIFIED ANSWER") == "acquired"; }));
    // The cut attempt and the good one make two. More may fit in while the fake still cuts, so the
    // count is a lower bound.
    EXPECT_GE(requests_for(fake, "/documents/d-p3/download"), 2);

    // The same press again now succeeds; a court order is placed, then downloaded.
    ASSERT_EQ(
        w.post("/" + std::to_string(w.entry_id("NOTICE OF MOTION (MOTION #001)")) + "/acquire")
            .status,
        202);
    ASSERT_EQ(w.post("/" + std::to_string(w.entry_id("PRELIMINARY CONFERENCE ORDER")) + "/acquire")
                  .status,
              202);
    EXPECT_TRUE(eventually([&] {
        return w.acquisition_status("NOTICE OF MOTION (MOTION #001)") == "acquired" &&
               w.acquisition_status("PRELIMINARY CONFERENCE ORDER") == "acquired";
    }));
    // Exactly one, because a repeated POST would order the same document twice.
    EXPECT_EQ(requests_for(fake, "POST /v1/documents/d-p4/orders"), 1);
    EXPECT_EQ(requests_for(fake, "/orders/o-d-p4"), 1);
    // Nothing half-written is left where downloads arrive.
    for (const auto& f : fs::recursive_directory_iterator(w.server.data_dir())) {
        EXPECT_NE(f.path().extension(), ".part") << f.path();
    }
}

// A spent quota stops the acquisition but not the sync before it, and the row ends in a state of
// its own instead of "failed".
TEST(DocketProviderHttp, AnExhaustedProviderQuotaBlocksTheAcquisitionWithItsReason) {
    FakeDocketProvider fake;
    fake.quota_spent = true;
    ProviderWorld w(fake);
    wait_for_jobs(w.server);
    ASSERT_EQ(w.sync(), "complete");
    ASSERT_EQ(w.post("/" + std::to_string(w.entry_id("VERIFIED ANSWER")) + "/acquire").status, 202);
    ASSERT_TRUE(
        eventually([&] { return w.acquisition_status("VERIFIED ANSWER") == "quota_blocked"; }));
    const auto e = entry_named(w.docket(), "VERIFIED ANSWER");
    EXPECT_EQ(e->at("queue_error"), "The court docket provider's purchase quota is used up.");
    EXPECT_TRUE(e->at("can_acquire").as_bool());
}

// The first sync stores all six rows, so a resumed sync that failed to recognise them would show
// up as duplicates.
TEST(DocketProviderHttp, ASyncKilledMidwayIsResumedWithoutDuplicates) {
    FakeDocketProvider fake;
    const auto dir = make_temp_dir("merid-docket-kill");
    std::int64_t case_id = 0;
    {
        // The inner scope ends the first server before the second one opens the same directory.
        ProviderWorld first(fake, dir);
        case_id = first.case_id;
        wait_for_jobs(first.server);
        ASSERT_EQ(first.sync(), "complete");
        // Page one is answered and page two hangs, which holds the sync partway through.
        fake.stall_on_page = 2;
        // Posted directly, because sync() would wait for an end that the stalled page holds back.
        ASSERT_EQ(first.post("/refresh").status, 202);
        ASSERT_TRUE(eventually([&] { return fake.stalled(); }));
        first.server.kill();
    }
    // Cleared before the restart, or the resumed sync would hang on the same page.
    fake.stall_on_page = 0;
    ProviderWorld second(fake, dir, false);
    second.case_id = case_id;
    // No refresh is posted here: the second server has to take up the interrupted sync by itself.
    ASSERT_TRUE(
        eventually([&] { return second.docket().at("refresh").at("status") == "complete"; }));
    EXPECT_EQ(second.docket().at("entries").as_array().size(), 6u);
    merid::server::store::Connection db(dir / "merid.sqlite3");
    // A row stored twice would give 7 and 6. DISTINCT also skips nulls, so two equal counts show
    // that each row has a provider id of its own.
    auto st = db.prepare(
        "SELECT count(*), count(DISTINCT provider_entry_id) FROM docket_entries WHERE case_id = ?");
    st.bind(1, case_id);
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.get_int(0), 6);
    EXPECT_EQ(st.get_int(1), 6);
    // The interrupted job itself has to end complete, not stay behind next to a newer one.
    auto jobs = db.prepare(
        "SELECT count(*) FROM jobs WHERE kind = 'docket.refresh' AND case_id = ? AND state <> "
        "'complete'");
    jobs.bind(1, case_id);
    ASSERT_TRUE(jobs.step());
    EXPECT_EQ(jobs.get_int(0), 0);
    fs::remove_all(dir);
}
