/*
 * Drives the document endpoints of a running server over HTTP: reading a document's link and
 * bytes, and correcting its type. Each test builds its own Fixture, which starts a server, logs in
 * the demo users, picks a case and waits for background jobs. Requests then go out under a chosen
 * user's token, and the case is read back as the admin to see what the server now holds. Steps
 * that start jobs are followed by a wait, since the fields checked next are changed by those jobs.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "support/demo_users.hpp"
#include "support/jobs.hpp"
#include "support/server_process.hpp"
#include "util/crypto.hpp"

using namespace merid::test;
namespace json = boost::json;

namespace {

struct Fixture {
    ServerProcess server;
    std::map<std::string, std::string> tokens;
    std::int64_t own_case = 0;

    Fixture() {
        merid::server::util::crypto_init();
        for (const auto& c : server.credentials()) tokens[c.email] = server.login(c);
        // The loop takes the first case of kFirstFirm that has a document, because first_pdf needs
        // something to find. With no match own_case stays 0.
        auto list = json::parse(server.get("/api/cases", tokens.at(kAdmin)).body);
        for (const auto& row : list.at("cases").as_array()) {
            if (row.at("defense_firm").as_string() == kFirstFirm &&
                row.at("doc_count").as_int64() > 0) {
                own_case = row.at("id").as_int64();
                break;
            }
        }
        wait_for_jobs(server);
    }
    // Fetches the case anew on each call and returns a copy, so a result kept from before a change
    // can be compared with a later one. An unknown id records a failure without stopping the test
    // and gives an empty object, on which the caller's at() then throws.
    json::object document(std::int64_t id) {
        auto d = json::parse(
            server.get("/api/cases/" + std::to_string(own_case), tokens.at(kAdmin)).body);
        for (const auto& doc : d.at("documents").as_array()) {
            if (doc.at("id").as_int64() == id) return doc.as_object();
        }
        ADD_FAILURE() << "document " << id << " not in its case";
        return {};
    }
    std::int64_t first_pdf() {
        auto d = json::parse(
            server.get("/api/cases/" + std::to_string(own_case), tokens.at(kAdmin)).body);
        for (const auto& doc : d.at("documents").as_array()) {
            if (doc.at("content_type").as_string() == "application/pdf")
                return doc.at("id").as_int64();
        }
        ADD_FAILURE() << "no PDF in case " << own_case;
        return 0;
    }
    // Copies the headers so that a test can add its own, such as Range. Authorization is set last
    // and replaces one passed in. An email without a login makes tokens.at throw.
    HttpResult fetch(const std::string& target, const std::string& email,
                     const std::map<std::string, std::string>& headers = {}) {
        auto h = headers;
        h["Authorization"] = "Bearer " + tokens.at(email);
        return http_request(server.port(), "GET", target, {}, h);
    }
    // The body goes out exactly as given, which lets the tests send wrong fields and text that is
    // not JSON.
    HttpResult retype(std::int64_t id, const std::string& body, const std::string& email) {
        return server.send("PATCH", "/api/pipeline/document/" + std::to_string(id) + "/type", body,
                           tokens.at(email));
    }
};

TEST(DocumentFiles, LinkAndBytesForThoseWhoMaySeeTheCase) {
    Fixture f;
    const auto id = f.first_pdf();
    const auto base = "/api/pipeline/document/" + std::to_string(id);

    auto link = f.fetch(base + "/url", kEleanor);
    ASSERT_EQ(link.status, 200) << link.body;
    auto rec = json::parse(link.body).as_object();
    EXPECT_EQ(rec.at("url").as_string(), base + "/content");
    EXPECT_EQ(rec.at("content_type").as_string(), "application/pdf");
    EXPECT_EQ(rec.at("filename").as_string(), f.document(id).at("filename").as_string());

    auto whole = f.fetch(base + "/content", kEleanor);
    ASSERT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body.substr(0, 5), "%PDF-");
    EXPECT_EQ(whole.header("content-type"), "application/pdf");
    EXPECT_EQ(whole.header("accept-ranges"), "bytes");
    EXPECT_EQ(whole.header("x-content-type-options"), "nosniff");
    // rfind with position 0 matches only at the start, so this checks the prefix and leaves the
    // file name open.
    EXPECT_EQ(whole.header("content-disposition").rfind("inline; filename=\"", 0), 0u);
    EXPECT_EQ(static_cast<std::int64_t>(whole.body.size()), f.document(id).at("size").as_int64());

    // A range is exactly that slice of the whole; past the end is 416 with the size.
    auto part = f.fetch(base + "/content", kEleanor, {{"Range", "bytes=10-1033"}});
    // Both ends of a byte range are included: 10-1033 is 1033 - 10 + 1 = 1024 bytes, the length
    // given to substr. The chosen PDF must be longer than 1033 bytes for this to hold.
    ASSERT_EQ(part.status, 206);
    EXPECT_EQ(part.body, whole.body.substr(10, 1024));
    EXPECT_EQ(part.header("content-range"), "bytes 10-1033/" + std::to_string(whole.body.size()));
    // A range without a start counts from the end, so this asks for the last 7 bytes.
    auto tail = f.fetch(base + "/content", kEleanor, {{"Range", "bytes=-7"}});
    EXPECT_EQ(tail.body, whole.body.substr(whole.body.size() - 7));
    // Offsets start at 0, so the size itself is the first offset past the end: a 2000-byte file
    // ends at 1999 and bytes=2000- selects nothing.
    auto past = f.fetch(base + "/content", kEleanor,
                        {{"Range", "bytes=" + std::to_string(whole.body.size()) + "-"}});
    EXPECT_EQ(past.status, 416);
    EXPECT_EQ(past.header("content-range"), "bytes */" + std::to_string(whole.body.size()));

    // Refusals: another firm sees nothing (404, as for a missing document), a finance user has no
    // document access at all, no token is 401, ids that cannot exist are 404.
    struct Refusal {
        std::string target, who;
        int status;
    };
    // The id with a leading 0 has the same numeric value as the real one, so a server that merely
    // parsed the number would answer 200 and fail that row.
    const std::vector<Refusal> refusals = {
        {base + "/url", kSofia, 404},
        {base + "/content", kSofia, 404},
        {base + "/url", kCfo, 403},
        {base + "/content", kCfo, 403},
        {"/api/pipeline/document/0" + std::to_string(id) + "/url", kEleanor, 404},
        {"/api/pipeline/document/999999/content", kEleanor, 404},
        {"/api/pipeline/document/abc/url", kEleanor, 404},
    };
    for (const auto& r : refusals) {
        EXPECT_EQ(f.fetch(r.target, r.who).status, r.status) << r.target << " as " << r.who;
    }
    EXPECT_EQ(http_request(f.server.port(), "GET", base + "/content").status, 401);
}

TEST(DocumentFiles, TypeCorrectionClearsIntelligenceAndReprocessesUnderTheNewType) {
    Fixture f;
    const auto id = f.first_pdf();
    const auto case_id = f.document(id).at("case_id").as_int64();
    // The case's intelligence run reads the document's facts.
    const auto read_case = [&] {
        // A failed ASSERT leaves only this lambda, and the test body goes on after the call.
        const auto r =
            f.server.send("POST", "/api/pipeline/case/" + std::to_string(case_id) + "/extract", "",
                          f.tokens.at(kEleanor));
        ASSERT_EQ(r.status, 200) << r.body;
        wait_for_jobs(f.server);
    };
    read_case();
    const auto before = f.document(id);
    // Without intelligence to begin with, the deletion count of 1 expected below could not come
    // about.
    ASSERT_TRUE(before.at("has_intelligence").as_bool());

    struct Bad {
        std::string body, who;
        int status;
    };
    // The first two rows share a valid body and differ only in the user: a viewer gets 403,
    // another firm's user 404. JSON that parses but has a missing, unknown or non-string type is
    // 422, and text that does not parse is 400.
    const std::vector<Bad> bad = {
        {R"({"document_type":"deposition_transcript","source":"correct"})", kViewer, 403},
        {R"({"document_type":"deposition_transcript","source":"correct"})", kSofia, 404},
        {R"({"document_type":"not_a_type","source":"correct"})", kEleanor, 422},
        {R"({"source":"correct"})", kEleanor, 422},
        {R"({"document_type":7})", kEleanor, 422},
        {R"(not json)", kEleanor, 400},
    };
    for (const auto& b : bad) {
        EXPECT_EQ(f.retype(id, b.body, b.who).status, b.status) << b.body << " as " << b.who;
    }
    EXPECT_EQ(f.document(id).at("document_type"), before.at("document_type"))
        << "a refusal changed it";

    auto r =
        f.retype(id, R"({"document_type":"deposition_transcript","source":"correct"})", kEleanor);
    ASSERT_EQ(r.status, 200) << r.body;
    auto a = json::parse(r.body).as_object();
    EXPECT_EQ(a.at("document_type").as_string(), "deposition_transcript");
    // Compares the JSON values themselves, so the old type must come back unchanged in kind as
    // well as in text.
    EXPECT_EQ(a.at("previous_type"), before.at("document_type"));
    EXPECT_EQ(a.at("intelligence_deleted").at("document_intelligence").as_int64(), 1);
    EXPECT_TRUE(a.at("reextraction_scheduled").as_bool());
    EXPECT_EQ(a.at("reextraction_runner").as_string(), "job_queue");

    // The re-extraction runs as a job and keeps the confirmed type; the classifier's own guess
    // stays on record.
    wait_for_jobs(f.server);
    auto after = f.document(id);
    EXPECT_EQ(after.at("document_type").as_string(), "deposition_transcript");
    EXPECT_EQ(after.at("confirmed_document_type").as_string(), "deposition_transcript");
    EXPECT_EQ(after.at("classification_method").as_string(), "manual");
    EXPECT_EQ(after.at("ai_doc_class"), before.at("ai_doc_class"));
    EXPECT_FALSE(after.at("has_intelligence").as_bool()) << "read again by the next case run";
    read_case();
    after = f.document(id);
    EXPECT_TRUE(after.at("has_intelligence").as_bool());
    EXPECT_TRUE(after.at("has_chunks").as_bool());

    // Uncategorised documents carry no intelligence, so a second correction has nothing to clear.
    ASSERT_EQ(
        f.retype(id, R"({"document_type":"unclassified","source":"correct"})", kEleanor).status,
        200);
    // The reprocessing has to end before the case is read again, or the run could meet the
    // document halfway through.
    wait_for_jobs(f.server);
    read_case();
    EXPECT_FALSE(f.document(id).at("has_intelligence").as_bool());
    auto again =
        f.retype(id, R"({"document_type":"verified_complaint","source":"correct"})", kAdmin);
    ASSERT_EQ(again.status, 200);
    EXPECT_EQ(
        json::parse(again.body).at("intelligence_deleted").at("document_intelligence").as_int64(),
        0);
}

}  // namespace
