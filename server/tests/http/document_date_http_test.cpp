// A person's correction of a document's date: which dates and callers are refused with which
// status, what the case record shows afterwards, the history kept, and that reprocessing leaves
// the person's date alone.

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <chrono>
#include <ctime>

#include "support/demo_users.hpp"
#include "support/jobs.hpp"
#include "support/server_process.hpp"

using namespace merid::test;
namespace json = boost::json;

namespace {

// Sends date corrections over HTTP and checks the answers against the case record and the stored
// history. Fixture logs in the demo users, finds two cases with documents and waits for running
// jobs, and the tests then name each caller by email. One test sends a table of requests that have
// to be refused and looks for any change afterwards. The other makes two corrections in a row and
// has the document processed again. Dates near today are computed here in UTC, as a count of whole
// days from now.
std::string utc_date_in_days(int days) {
    const auto t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() +
                                                        std::chrono::hours(24 * days));
    std::tm tm{};
    gmtime_r(&t, &tm);
    // Ten characters such as "2024-02-29" and the closing null.
    char buf[11];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

// Keeps one session token per user, looked up by email. own_case and other_case stay 0 when too
// few cases have documents.
struct Fixture {
    ServerProcess server;
    std::map<std::string, std::string> tokens;
    std::int64_t own_case = 0, other_case = 0;

    Fixture() {
        for (const auto& c : server.credentials()) tokens[c.email] = server.login(c);
        // Kept in a variable because the loop below refers into it.
        auto list = json::parse(server.get("/api/cases", tokens.at(kEleanor)).body);
        for (const auto& row : list.at("cases").as_array()) {
            // The tests take the first document of each case, so empty cases are passed over. The
            // first case with documents becomes own_case and the second other_case.
            if (row.at("doc_count").as_int64() == 0) continue;
            (own_case == 0 ? own_case : other_case) = row.at("id").as_int64();
            if (other_case != 0) break;
        }
        // A job still running could set a date between a test's first and last look at it.
        wait_for_jobs(server);
    }
    json::array documents(std::int64_t case_id) {
        auto d = json::parse(
            server.get("/api/cases/" + std::to_string(case_id), tokens.at(kEleanor)).body);
        return d.at("documents").as_array();
    }
    // ADD_FAILURE does not stop the test. The empty object returned then makes the caller's next
    // at() throw.
    json::object document(std::int64_t case_id, std::int64_t id) {
        for (const auto& doc : documents(case_id)) {
            if (doc.at("id").as_int64() == id) return doc.as_object();
        }
        ADD_FAILURE() << "document " << id << " not in case " << case_id;
        return {};
    }
    // Document and body are plain text, so a test can send an id such as "abc" or a body that is
    // not JSON.
    HttpResult redate(std::int64_t case_id, const std::string& document, const std::string& body,
                      const std::string& email) {
        return server.send(
            "PATCH", "/api/cases/" + std::to_string(case_id) + "/documents/" + document + "/date",
            body, tokens.at(email));
    }
    static std::string body(const std::string& date) {
        return json::serialize(json::object{{"document_date", date}});
    }
};

// The statuses differ by cause: 400 for a body that does not parse, 422 for a date or document
// that cannot be used, 403 for a role without the right and 404 for another firm's user. An
// unknown document therefore gives 422 and not 404.
TEST(DocumentDateHttp, RefusalsChangeNothingAndNeverLookLikeAMissingEndpoint) {
    Fixture f;
    ASSERT_GT(f.own_case, 0);
    ASSERT_GT(f.other_case, 0) << "the attorney sees two cases with documents";
    const auto id = f.documents(f.own_case).at(0).at("id").as_int64();
    const auto other_doc = f.documents(f.other_case).at(0).at("id").as_int64();
    const auto doc = std::to_string(id);
    const auto before = f.document(f.own_case, id).at("document_date");

    // One refused request, where what only labels a failure message.
    struct Refusal {
        std::string what, document, body, who;
        int status;
    };
    // 1900 divides by 100 but not by 400, so it had no Feb 29. "Two days ahead" stays in the
    // future even if midnight UTC passes before the row is sent.
    const std::vector<Refusal> refusals = {
        {"month 13", doc, Fixture::body("2024-13-01"), kEleanor, 422},
        {"day 0", doc, Fixture::body("2024-03-00"), kEleanor, 422},
        {"April 31", doc, Fixture::body("2024-04-31"), kEleanor, 422},
        {"Feb 29 of a non-leap year", doc, Fixture::body("2023-02-29"), kEleanor, 422},
        {"Feb 29 of 1900", doc, Fixture::body("1900-02-29"), kEleanor, 422},
        {"US order", doc, Fixture::body("03/01/2024"), kEleanor, 422},
        {"unpadded", doc, Fixture::body("2024-3-1"), kEleanor, 422},
        {"with a time", doc, Fixture::body("2024-03-01T00:00:00Z"), kEleanor, 422},
        {"empty", doc, Fixture::body(""), kEleanor, 422},
        {"two days ahead", doc, Fixture::body(utc_date_in_days(2)), kEleanor, 422},
        {"next year", doc, Fixture::body(utc_date_in_days(366)), kEleanor, 422},
        {"a number", doc, R"({"document_date":20240301})", kEleanor, 422},
        {"null", doc, R"({"document_date":null})", kEleanor, 422},
        {"missing", doc, "{}", kEleanor, 422},
        {"not JSON", doc, "2024-03-01", kEleanor, 400},
        {"another case's document", std::to_string(other_doc), Fixture::body("2024-03-01"),
         kEleanor, 422},
        {"no such document", "99999999", Fixture::body("2024-03-01"), kEleanor, 422},
        {"not an id", "abc", Fixture::body("2024-03-01"), kEleanor, 422},
        {"viewer", doc, Fixture::body("2024-03-01"), kViewer, 403},
        {"finance", doc, Fixture::body("2024-03-01"), kCfo, 403},
        {"another firm", doc, Fixture::body("2024-03-01"), kSofia, 404},
    };
    for (const auto& r : refusals) {
        // The path names own_case each time, even in the row that sends a document of the other
        // case.
        const auto got = f.redate(f.own_case, r.document, r.body, r.who);
        EXPECT_EQ(got.status, r.status) << r.what << ": " << got.body;
        // Each refusal, whatever its status, has to be JSON with a reason in it.
        EXPECT_NE(json::parse(got.body).at("detail").as_string(), "") << r.what;
    }
    EXPECT_EQ(f.document(f.own_case, id).at("document_date"), before) << "a refusal changed it";
    // A null source shows that no person's date was recorded on the other case's document.
    EXPECT_EQ(f.document(f.other_case, other_doc).at("document_date_source"), nullptr);
}

TEST(DocumentDateHttp, APersonsDateIsShownKeptWithItsHistoryAndSurvivesReprocessing) {
    Fixture f;
    const auto first = f.documents(f.own_case).at(0).as_object();
    const auto id = first.at("id").as_int64();
    // Kept as a JSON value, since it may be null and is compared with the answer either way.
    const auto previous = first.at("document_date");

    // Feb 29 of a leap year and today are real dates that have passed.
    auto r = f.redate(f.own_case, std::to_string(id), Fixture::body("2024-02-29"), kEleanor);
    ASSERT_EQ(r.status, 200) << r.body;
    auto answer = json::parse(r.body).as_object();
    EXPECT_EQ(answer.at("document_date").as_string(), "2024-02-29");
    EXPECT_EQ(answer.at("previous_date"), previous);
    EXPECT_EQ(answer.at("document_date_source").as_string(), "person");
    auto shown = f.document(f.own_case, id);
    EXPECT_EQ(shown.at("document_date").as_string(), "2024-02-29");
    EXPECT_EQ(shown.at("document_date_source").as_string(), "person");

    // Computed once, so the later comparisons use the date that was sent even if midnight passes.
    const auto today = utc_date_in_days(0);
    // Sent by another user, so that the history has two different people to tell apart.
    ASSERT_EQ(f.redate(f.own_case, std::to_string(id), Fixture::body(today), kAdmin).status, 200);

    {
        merid::server::store::Connection c(f.server.data_dir() / "merid.sqlite3");
        // Sorting by id gives the corrections in the order made, and the join turns the user id
        // into an email.
        auto st = c.prepare(
            "SELECT h.old_date, h.new_date, u.email, h.at, h.case_id FROM "
            "document_date_corrections h JOIN users u ON u.id = h.user_id "
            "WHERE h.document_id = ? ORDER BY h.id");
        st.bind(1, id);
        ASSERT_TRUE(st.step());
        // The old date is null in the history exactly when the document had none before.
        EXPECT_EQ(st.get_opt_text(0).has_value(), previous.is_string());
        if (previous.is_string()) {
            EXPECT_EQ(*st.get_opt_text(0), previous.as_string());
        }
        EXPECT_EQ(st.get_text(1), "2024-02-29");
        EXPECT_EQ(st.get_text(2), kEleanor);
        EXPECT_FALSE(st.get_text(3).empty());
        EXPECT_EQ(st.get_int(4), f.own_case);
        ASSERT_TRUE(st.step());
        // The second entry starts from the date the first one set, so the history forms a chain.
        EXPECT_EQ(st.get_text(0), "2024-02-29");
        EXPECT_EQ(st.get_text(1), today);
        EXPECT_EQ(st.get_text(2), kAdmin);
        // Two corrections, two entries.
        EXPECT_FALSE(st.step());
    }

    // A type correction processes the document again; the person's date stays.
    auto retype = f.server.send("PATCH", "/api/pipeline/document/" + std::to_string(id) + "/type",
                                R"({"document_type":"verified_complaint","source":"correct"})",
                                f.tokens.at(kEleanor));
    ASSERT_EQ(retype.status, 200) << retype.body;
    // Processing runs in the background, and without the wait the check could read the record
    // before it had any effect.
    wait_for_jobs(f.server);
    auto after = f.document(f.own_case, id);
    EXPECT_EQ(after.at("document_date").as_string(), today);
    EXPECT_EQ(after.at("document_date_source").as_string(), "person");
}

}  // namespace
