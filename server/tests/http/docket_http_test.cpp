// The court docket over the local feed the demo seeds: the mirror as the sync job fills it,
// acquisitions that end only once the document can be queried, re-syncs that keep links, and
// the refusals a caller sees.

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "store/database.hpp"
#include "support/demo_users.hpp"
#include "support/docket_helpers.hpp"
#include "support/jobs.hpp"
#include "support/server_process.hpp"

using namespace merid::test;
namespace json = boost::json;
namespace fs = std::filesystem;

namespace {

struct DocketWorld {
    ServerProcess server;
    std::string token;
    std::int64_t case_id = 0;
    std::string index;

    explicit DocketWorld(std::vector<std::string> args = {}) : server(true, std::move(args)) {
        wait_for_jobs(server);
        token = server.login(server.user_with_role("admin"));
        const auto cases = json::parse(server.get("/api/cases", token).body).at("cases");
        for (const auto& c : cases.as_array()) {
            const auto* idx = c.as_object().if_contains("nyscef_index_number");
            if (idx && idx->is_string() && c.at("docket_entry_count").as_int64() > 0) {
                case_id = c.at("id").as_int64();
                index = std::string(idx->as_string());
                break;
            }
        }
    }
    std::string base() const { return "/api/cases/" + std::to_string(case_id) + "/docket"; }
    json::object docket() const { return json::parse(server.get(base(), token).body).as_object(); }
    HttpResult post(const std::string& path, const std::string& body = "") const {
        return server.send("POST", base() + path, body, token);
    }
    fs::path feed_file() const {
        std::string stem = index;
        for (auto& ch : stem) {
            if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '-') ch = '-';
        }
        return server.data_dir() / "docket-feed" / (stem + ".json");
    }
    json::object feed() const { return read_json_file(feed_file()); }
    void write_feed(const json::object& f) const {
        std::ofstream(feed_file()) << json::serialize(f);
    }
    // Syncs the mirror again and waits for the sync to end.
    void resync() const {
        ASSERT_EQ(post("/refresh").status, 202);
        ASSERT_TRUE(eventually([&] { return docket().at("refresh").at("status") == "complete"; }));
    }
    merid::server::store::Connection db() const {
        return merid::server::store::Connection(server.data_dir() / "merid.sqlite3");
    }
};

json::array& primary_entries(json::object& feed) {
    return feed.at("records").as_array().at(0).as_object().at("entries").as_array();
}

}  // namespace

TEST(DocketHttp, TheSeededMirrorCountsItsRowsAndTheCaseListAgrees) {
    DocketWorld w;
    ASSERT_GT(w.case_id, 0) << "the demo has a case in suit";
    const auto d = w.docket();
    EXPECT_TRUE(d.at("schema_ready").as_bool());
    EXPECT_EQ(d.at("provider").at("name"), "Local docket feed");
    EXPECT_EQ(d.at("nyscef_index_number").as_string(), w.index);
    EXPECT_FALSE(d.at("last_synced_at").is_null());
    const auto& entries = d.at("entries").as_array();
    std::int64_t events = 0, documents = 0, high = 0;
    for (const auto& e : entries) {
        (e.at("entry_kind") == "event" ? events : documents) += 1;
        if (e.at("strategic_priority") == "high") ++high;
        if (e.at("document_name") == "PRELIMINARY CONFERENCE ORDER") {
            EXPECT_EQ(e.at("acquisition_mode"), "order");
            EXPECT_TRUE(e.at("requires_unicourt_order").as_bool());
            EXPECT_EQ(e.at("strategic_priority"), "high");
        }
        if (e.at("document_name") == "VERIFIED ANSWER") {
            EXPECT_EQ(e.at("strategic_priority"), "standard");
            EXPECT_TRUE(e.at("can_acquire").as_bool());
        }
        if (e.at("entry_kind") == "event") {
            EXPECT_FALSE(e.at("can_acquire").as_bool());
        }
    }
    const auto& s = d.at("summary");
    EXPECT_EQ(s.at("total").as_int64(), static_cast<std::int64_t>(entries.size()));
    EXPECT_EQ(s.at("events").as_int64(), events);
    EXPECT_EQ(s.at("documents").as_int64(), documents);
    EXPECT_EQ(s.at("high_value").as_int64(), high);
    EXPECT_GT(events, 0);
    const auto cases = json::parse(w.server.get("/api/cases", w.token).body).at("cases");
    for (const auto& c : cases.as_array()) {
        if (c.at("id").as_int64() == w.case_id) {
            EXPECT_EQ(c.at("docket_entry_count").as_int64(), s.at("total").as_int64());
        }
    }
    // One sync per case: a second press answers the job still queued or running; only once
    // that one has finished does a press start another.
    const auto a = json::parse(w.post("/refresh").body);
    const auto b = json::parse(w.post("/refresh").body);
    EXPECT_EQ(a.at("refresh").at("status"), "queued");
    if (a.at("job_id") != b.at("job_id")) {
        auto db = w.db();
        auto st = db.prepare(
            "SELECT (SELECT finished_at FROM jobs WHERE id = ?) <= "
            "(SELECT created_at FROM jobs WHERE id = ?) AS after");
        st.bind_all(a.at("job_id").as_int64(), b.at("job_id").as_int64());
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.get_int(0), 1) << "a second sync was queued while the first ran";
    }
    // The complaint the seed's people matched is linked, not acquired.
    const auto complaint = entry_named(d, "SUMMONS AND VERIFIED COMPLAINT");
    ASSERT_TRUE(complaint);
    EXPECT_EQ(complaint->at("acquisition_status"), "linked");
    EXPECT_FALSE(complaint->at("linked_document_id").is_null());
}

TEST(DocketHttp, ADownloadIsAcquiredOnlyOnceProcessedAndHeldBytesLinkTheirDocument) {
    DocketWorld w;
    ASSERT_GT(w.case_id, 0);
    const auto answer = entry_named(w.docket(), "VERIFIED ANSWER");
    ASSERT_TRUE(answer);
    const auto id = std::to_string(answer->at("id").as_int64());
    const auto first = w.post("/" + id + "/acquire");
    ASSERT_EQ(first.status, 202) << first.body;
    const auto queue_id = json::parse(first.body).at("acquisition").at("queue_id");
    // A second press while it runs answers the same workflow.
    const auto second = json::parse(w.post("/" + id + "/acquire").body);
    EXPECT_EQ(second.at("acquisition").at("queue_id"), queue_id);

    auto db = w.db();
    std::int64_t document_id = 0;
    ASSERT_TRUE(eventually([&] {
        const auto e = entry_named(w.docket(), "VERIFIED ANSWER");
        if (!e || e->at("acquisition_status") != "acquired") return false;
        document_id = e->at("linked_document_id").as_int64();
        // Acquired means queryable: the text is indexed by then.
        EXPECT_TRUE(document_is_queryable(db, document_id));
        return true;
    }));
    auto st = db.prepare("SELECT source, document_date FROM documents WHERE id = ?");
    st.bind(1, document_id);
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.get_text(0), "NYSCEF");
    EXPECT_EQ(st.get_text(1), std::string(answer->at("document_filed_date").as_string()));
    const auto again = json::parse(w.post("/" + id + "/acquire").body).at("acquisition");
    EXPECT_EQ(again.at("status"), "already_acquired");
    EXPECT_EQ(again.at("document_id").as_int64(), document_id);

    // The complaint's bytes are in the case already: once unlinked, acquiring it links that
    // document instead of filing a copy.
    const auto complaint = entry_named(w.docket(), "SUMMONS AND VERIFIED COMPLAINT");
    ASSERT_TRUE(complaint);
    const auto held = complaint->at("linked_document_id").as_int64();
    const auto cid = std::to_string(complaint->at("id").as_int64());
    ASSERT_EQ(w.post("/" + cid + "/unlink").status, 200);
    const auto before = count_rows(db, "documents");
    ASSERT_EQ(w.post("/" + cid + "/acquire").status, 202);
    ASSERT_TRUE(eventually([&] {
        const auto e = entry_named(w.docket(), "SUMMONS AND VERIFIED COMPLAINT");
        return e && e->at("acquisition_status") == "acquired";
    }));
    EXPECT_EQ(entry_named(w.docket(), "SUMMONS AND VERIFIED COMPLAINT")
                  ->at("linked_document_id")
                  .as_int64(),
              held);
    EXPECT_EQ(count_rows(db, "documents"), before);
}

TEST(DocketHttp, AResyncKeepsLinksAndRowsHoldingDocumentsAndDropsTheRest) {
    DocketWorld w;
    ASSERT_GT(w.case_id, 0);
    const auto before = w.docket();
    const auto complaint = entry_named(before, "SUMMONS AND VERIFIED COMPLAINT");
    const auto answer = entry_named(before, "VERIFIED ANSWER");
    ASSERT_TRUE(complaint && answer);
    // The provider stops listing the complaint (linked) and the answer (not linked).
    auto feed = w.feed();
    auto& rows = primary_entries(feed);
    json::array kept;
    for (const auto& r : rows) {
        const auto name = r.at("document_name");
        if (name != "SUMMONS AND VERIFIED COMPLAINT" && name != "VERIFIED ANSWER")
            kept.push_back(r);
    }
    rows = kept;
    w.write_feed(feed);
    w.resync();
    const auto after = w.docket();
    const auto kept_complaint = entry_named(after, "SUMMONS AND VERIFIED COMPLAINT");
    ASSERT_TRUE(kept_complaint) << "a row holding a document stays";
    EXPECT_EQ(kept_complaint->at("id"), complaint->at("id"));
    EXPECT_EQ(kept_complaint->at("linked_document_id"), complaint->at("linked_document_id"));
    EXPECT_FALSE(entry_named(after, "VERIFIED ANSWER")) << "an unlinked row the provider dropped";
    // Rows still listed keep their ids: they are keyed by the provider's id.
    for (const auto& e : before.at("entries").as_array()) {
        if (e.at("document_name") == "VERIFIED ANSWER") continue;
        const auto now = entry_named(after, std::string(e.at("document_name").as_string()));
        ASSERT_TRUE(now);
        EXPECT_EQ(now->at("id"), e.at("id"));
    }
    // A source that lists nothing at all leaves the mirror as it was.
    fs::remove(w.feed_file());
    w.resync();
    const auto unlisted = w.docket();
    EXPECT_EQ(unlisted.at("entries").as_array().size(), after.at("entries").as_array().size());
    EXPECT_NE(std::string(unlisted.at("refresh").at("progress_message").as_string())
                  .find("lists no docket"),
              std::string::npos);
}

TEST(DocketHttp, CourtOrdersWaitOnTheCourtAndAVanishedRowFailsItsAcquisition) {
    DocketWorld w;
    ASSERT_GT(w.case_id, 0);
    auto feed = w.feed();
    feed["order_delay_seconds"] = 2;
    w.write_feed(feed);
    const auto order = entry_named(w.docket(), "PRELIMINARY CONFERENCE ORDER");
    ASSERT_TRUE(order);
    const auto id = std::to_string(order->at("id").as_int64());
    ASSERT_EQ(w.post("/" + id + "/acquire").status, 202);
    bool saw_ordering = false;
    ASSERT_TRUE(eventually([&] {
        const auto e = entry_named(w.docket(), "PRELIMINARY CONFERENCE ORDER");
        if (e && e->at("queue_status") == "ordering") saw_ordering = true;
        return e && e->at("acquisition_status") == "acquired";
    }));
    EXPECT_TRUE(saw_ordering);

    // An order that takes long, whose row leaves the mirror while the court works.
    feed = w.feed();
    feed["order_delay_seconds"] = 3600;
    w.write_feed(feed);
    const auto motion = entry_named(w.docket(), "VERIFIED ANSWER");
    ASSERT_TRUE(motion);
    for (auto& r : primary_entries(feed)) {
        if (r.at("document_name") == "VERIFIED ANSWER") r.as_object()["requires_order"] = true;
    }
    w.write_feed(feed);
    w.resync();
    const auto mid = std::to_string(motion->at("id").as_int64());
    const auto started = json::parse(w.post("/" + mid + "/acquire").body);
    const auto queue_id = started.at("acquisition").at("queue_id").as_int64();
    ASSERT_TRUE(eventually([&] {
        const auto e = entry_named(w.docket(), "VERIFIED ANSWER");
        return e && e->at("queue_status") == "ordering";
    }));
    json::array kept;
    for (const auto& r : primary_entries(feed)) {
        if (r.at("document_name") != "VERIFIED ANSWER") kept.push_back(r);
    }
    primary_entries(feed) = kept;
    w.write_feed(feed);
    w.resync();
    EXPECT_FALSE(entry_named(w.docket(), "VERIFIED ANSWER"));
    auto db = w.db();
    ASSERT_TRUE(eventually([&] {
        auto st = db.prepare("SELECT status, error FROM docket_acquisitions WHERE id = ?");
        st.bind(1, queue_id);
        if (!st.step() || st.get_text(0) != "failed") return false;
        EXPECT_EQ(st.get_text(1), "The docket entry is no longer present in the mirror.");
        return true;
    }));
}

TEST(DocketHttp, TheMonthlyPurchaseLimitBlocksTheNextAcquisition) {
    DocketWorld w({"--docket-monthly-limit", "1"});
    ASSERT_GT(w.case_id, 0);
    const auto answer = entry_named(w.docket(), "VERIFIED ANSWER");
    ASSERT_TRUE(answer);
    ASSERT_EQ(w.post("/" + std::to_string(answer->at("id").as_int64()) + "/acquire").status, 202);
    ASSERT_TRUE(eventually([&] {
        return entry_named(w.docket(), "VERIFIED ANSWER")->at("acquisition_status") == "acquired";
    }));
    const auto order = entry_named(w.docket(), "PRELIMINARY CONFERENCE ORDER");
    ASSERT_TRUE(order);
    ASSERT_EQ(w.post("/" + std::to_string(order->at("id").as_int64()) + "/acquire").status, 202);
    ASSERT_TRUE(eventually([&] {
        const auto e = entry_named(w.docket(), "PRELIMINARY CONFERENCE ORDER");
        if (e->at("acquisition_status") != "quota_blocked") return false;
        EXPECT_NE(std::string(e->at("queue_error").as_string()).find("monthly limit"),
                  std::string::npos);
        EXPECT_TRUE(e->at("can_acquire").as_bool());
        return true;
    }));
}

TEST(DocketHttp, RefusalsNameTheirCause) {
    DocketWorld w;
    ASSERT_GT(w.case_id, 0);
    const auto d = w.docket();
    std::string event_id;
    for (const auto& e : d.at("entries").as_array()) {
        if (e.at("entry_kind") == "event") event_id = std::to_string(e.at("id").as_int64());
    }
    ASSERT_FALSE(event_id.empty());
    const auto complaint = entry_named(d, "SUMMONS AND VERIFIED COMPLAINT");
    const auto answer = entry_named(d, "VERIFIED ANSWER");
    ASSERT_TRUE(complaint && answer);
    const auto linked = std::to_string(complaint->at("id").as_int64());
    const auto open = std::to_string(answer->at("id").as_int64());
    struct Row {
        std::string path, body;
        int status;
        std::string detail;  // a part of it
    };
    const std::vector<Row> rows = {
        {"/" + event_id + "/acquire", "", 409, "event"},
        {"/999999/acquire", "", 404, "Docket entry not found."},
        {"/0/acquire", "", 404, "Docket entry not found."},
        {"/" + open + "/link", R"({"document_id":"seven"})", 422, "document_id"},
        {"/" + open + "/link", R"({})", 422, "document_id"},
        {"/" + open + "/link", "not json", 400, ""},
        {"/" + open + "/link", R"({"document_id":99999999})", 409, "no longer"},
        {"/" + open + "/unlink", "", 409, "not linked"},
        {"/" + linked + "/link",
         R"({"document_id":)" + std::to_string(complaint->at("linked_document_id").as_int64() + 1) +
             "}",
         409, "another document"},
    };
    for (const auto& r : rows) {
        const auto got = w.post(r.path, r.body);
        EXPECT_EQ(got.status, r.status) << r.path << " " << r.body << ": " << got.body;
        EXPECT_NE(got.body.find(r.detail), std::string::npos) << r.path << ": " << got.body;
    }
    // A case without an index number has an empty docket and cannot be synced.
    {
        auto db = w.db();
        db.prepare("UPDATE cases SET nyscef_index_number = NULL WHERE id = ?")
            .bind(1, w.case_id)
            .run();
    }
    const auto empty = w.docket();
    EXPECT_TRUE(empty.at("entries").as_array().empty());
    EXPECT_EQ(empty.at("summary").at("total").as_int64(), 0);
    const auto refused = w.post("/refresh");
    EXPECT_EQ(refused.status, 422);
    EXPECT_EQ(json::parse(refused.body).at("detail"), "This case has no index number yet.");
}

TEST(DocketHttp, TheDailySyncQueuesEveryCaseAndWaitsForTheNextDay) {
    const auto dir = make_temp_dir("merid-docket-daily");
    auto schedule_jobs = [&](merid::server::store::Connection& db) {
        auto st = db.prepare(
            "SELECT count(*), max(not_before) FROM jobs WHERE kind = 'docket.schedule' AND "
            "state = 'queued'");
        st.step();
        return std::make_pair(st.get_int(0), st.get_opt_text(1).value_or(""));
    };
    {
        ServerProcess first(true, {"--docket-refresh-hour", "3"}, dir);
        first.stop();
    }
    ServerProcess server(true, {"--docket-refresh-hour", "3"}, dir);
    merid::server::store::Connection db(dir / "merid.sqlite3");
    const auto [count, due] = schedule_jobs(db);
    EXPECT_EQ(count, 1) << "a restart does not queue a second daily sync";
    EXPECT_GT(due, merid::server::store::now_iso());
    const auto synced_before = count_rows(db, "jobs WHERE kind = 'docket.refresh'");
    // The day comes.
    db.prepare(
          "UPDATE jobs SET not_before = '2000-01-01T00:00:00.000Z' WHERE kind = "
          "'docket.schedule'")
        .run();
    ASSERT_TRUE(eventually([&] {
        const auto [n, next] = schedule_jobs(db);
        return n == 1 && next > merid::server::store::now_iso();
    }));
    auto cases = db.prepare(
        "SELECT count(*) FROM cases WHERE nyscef_index_number IS NOT NULL AND "
        "nyscef_index_number <> ''");
    cases.step();
    EXPECT_EQ(count_rows(db, "jobs WHERE kind = 'docket.refresh'") - synced_before,
              cases.get_int(0));
    EXPECT_TRUE(eventually([&] {
        return count_rows(db, "jobs WHERE kind = 'docket.refresh' AND state <> 'complete'") == 0;
    })) << "every sync the day queued ran";
}
