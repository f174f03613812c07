// A freshly seeded demo store, once its processing runs are done: the documents in the other
// formats have each outcome processing gives them, as the integrity counts and failure lists of
// their cases show.

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <map>
#include <string>

#include "support/demo_users.hpp"
#include "support/jobs.hpp"
#include "support/server_process.hpp"

using namespace merid::test;
namespace json = boost::json;

namespace {

// The length check must come first: both sizes are unsigned, so a tail longer than the name would
// wrap the subtraction and make compare throw. With "fax.tif" and ".tif" it compares four
// characters from index 3.
bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// One case's answers as they stood when the suite was set up. Tests read this copy, so it does not
// show what a later request, such as a retry, changes on the server.
struct SeededCase {
    std::int64_t id = 0;
    std::map<std::string, json::object> documents;  // by filename
    json::object integrity, breakdown, failures;

    // The one document whose name ends with `tail`.
    const json::object* document(const std::string& tail) const {
        const json::object* found = nullptr;
        for (const auto& [name, d] : documents) {
            if (ends_with(name, tail)) {
                // Two matches answer null, just like none, so a test that asserts a non-null
                // result also fails when its tail has become ambiguous.
                if (found) return nullptr;
                found = &d;
            }
        }
        return found;
    }
    // The entry of the failure list `list` for the document named with `tail`.
    const json::object* entry(const char* list, const std::string& tail) const {
        // Unlike document(), this takes the first match and does not look for a second. The
        // pointer leads into `failures` and lasts as long as the case does. A list name missing
        // from the answer throws.
        for (const auto& e : failures.at(list).as_array()) {
            if (ends_with(std::string(e.at("filename").as_string()), tail)) return &e.as_object();
        }
        return nullptr;
    }
    std::int64_t count(const char* key) const { return integrity.at(key).as_int64(); }
};

// The server, the admin token and the fetched cases are static, so the slow seeding and processing
// happen once for all the tests here.
class SeedFormats : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Enough cases for each firm to have a fourth and fifth.
        server_ = new ServerProcess(false, {"--seed", "demo", "--seed-cases", "16"});
        admin_ = server_->login(server_->user_with_role("admin"));
        // The jobs must be done before anything is fetched. The answers are read only once, so a
        // case read too early would keep its documents under `processing` for the whole suite.
        wait_for_jobs(*server_, 1800);
        auto list = json::parse(server_->get("/api/cases", admin_).body);
        for (const auto& row : list.at("cases").as_array()) {
            SeededCase c;
            c.id = row.at("id").as_int64();
            const auto base = "/api/pipeline/case/" + std::to_string(c.id);
            auto detail =
                json::parse(server_->get("/api/cases/" + std::to_string(c.id), admin_).body);
            for (const auto& d : detail.at("documents").as_array()) {
                // Keyed by filename: of two documents with the same name in one case, only the
                // later one is kept.
                c.documents[std::string(d.at("filename").as_string())] = d.as_object();
            }
            c.integrity = json::parse(server_->get(base + "/integrity", admin_).body).as_object();
            c.breakdown =
                json::parse(server_->get(base + "/integrity/breakdown", admin_).body).as_object();
            c.failures = json::parse(server_->get(base + "/failures", admin_).body).as_object();
            // The list grows only here, before any test runs, so the references and pointers that
            // tests take into it stay valid until teardown clears it.
            cases_.push_back(std::move(c));
        }
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
        cases_.clear();
    }
    // The case holding a document whose name ends with `tail` (listed, or in a failure list).
    static const SeededCase& holding(const std::string& tail) {
        for (const auto& c : cases_) {
            // Listed documents are tried before the failure lists, because a skipped, junk or
            // dismissed file may be missing from the case's documents. The first case that matches
            // wins.
            if (c.document(tail)) return c;
            for (const char* list : {"failures", "skips", "junk", "dismissed"}) {
                if (c.entry(list, tail)) return c;
            }
        }
        ADD_FAILURE() << "no seeded case holds a document named *" << tail;
        // ADD_FAILURE does not leave the function, so something must still be returned. The static
        // empty case outlives the call. It has no documents, and count() on it throws instead of
        // answering zero.
        static const SeededCase none;
        return none;
    }
    static std::string text_of(std::int64_t document_id) {
        auto r =
            server_->get("/api/chat/document/" + std::to_string(document_id) + "/text", admin_);
        EXPECT_EQ(r.status, 200) << r.body;
        // EXPECT_EQ lets the function go on, so an error answer has to return here before its body
        // is read as a document's text.
        if (r.status != 200) return {};
        return std::string(json::parse(r.body).at("text").as_string());
    }

    static ServerProcess* server_;
    static std::string admin_;
    static std::vector<SeededCase> cases_;
};

ServerProcess* SeedFormats::server_ = nullptr;
std::string SeedFormats::admin_;
std::vector<SeededCase> SeedFormats::cases_;

TEST_F(SeedFormats, EveryCaseAddsUpWithNothingUnaccountedOrStillProcessing) {
    // With no cases the loop below would check nothing and the test would pass.
    ASSERT_FALSE(cases_.empty());
    for (const auto& c : cases_) {
        SCOPED_TRACE("case " + std::to_string(c.id));
        // Each received document must fall under exactly one of the seven states. One counted
        // twice lifts the sum above `received`, one counted nowhere leaves it below.
        std::int64_t parts = 0;
        for (const char* k :
             {"processed", "processing", "failed", "junk", "skipped", "dismissed", "unaccounted"})
            parts += c.count(k);
        EXPECT_EQ(c.count("received"), parts);
        EXPECT_EQ(c.count("processing"), 0);
        EXPECT_EQ(c.count("unaccounted"), 0);
    }
}

TEST_F(SeedFormats, AScanIsReadByOcrAndOpensAsItsSearchableRendition) {
    const auto& c = holding("(signature page scan).pdf");
    const auto* scan = c.document("(signature page scan).pdf");
    ASSERT_NE(scan, nullptr);
    const auto id = scan->at("id").as_int64();
    EXPECT_FALSE(text_of(id).empty()) << "OCR read the scan";
    auto content =
        server_->get("/api/pipeline/document/" + std::to_string(id) + "/content", admin_);
    ASSERT_EQ(content.status, 200);
    EXPECT_EQ(content.body.substr(0, 5), "%PDF-");
    // GlyphLessFont is the font Tesseract names for the invisible text it lays over a page image.
    // The font's name can be found in the raw bytes, so the PDF need not be parsed.
    EXPECT_NE(content.body.find("GlyphLessFont"), std::string::npos)
        << "the viewer opens the rendition with OCR's text layer, not the bare scan";
    EXPECT_EQ(c.entry("skips", "(signature page scan).pdf"), nullptr);
}

TEST_F(SeedFormats, AFaxedTiffIsReadPageByPage) {
    const auto& c = holding(".tif");
    const auto* tiff = c.document(".tif");
    ASSERT_NE(tiff, nullptr);
    EXPECT_EQ(tiff->at("content_type"), "image/tiff");
    EXPECT_EQ(tiff->at("page_count").as_int64(), 2);
    const auto text = text_of(tiff->at("id").as_int64());
    EXPECT_NE(text.find("C-2F"), std::string::npos) << text;
    // This question stands on the second page, so a reader that stops after the first image of the
    // TIFF fails here even if `page_count` is right.
    EXPECT_NE(text.find("How did the injury occur?"), std::string::npos) << "page 2: " << text;
}

TEST_F(SeedFormats, PhotographsAreSkippedAsPhotographs) {
    const auto& c = holding("_104212.jpg");
    EXPECT_EQ(c.breakdown.at("non_text").at("photographs").as_int64(), 2);
    // Both the photograph count and the skip count are 2, so nothing else in this case was skipped
    // for another reason.
    EXPECT_EQ(c.count("skipped"), 2);
    for (const std::string name : {"_104212.jpg", "site overview.png"}) {
        const auto* e = c.entry("skips", name);
        ASSERT_NE(e, nullptr) << name << ": " << json::serialize(c.failures);
        EXPECT_EQ(e->at("reason"), "photograph");
        EXPECT_EQ(e->at("retryable"), false);
    }
}

TEST_F(SeedFormats, WordLettersAndAnEmailWithItsAttachmentAreIndexed) {
    const struct {
        const char* name;
        const char* words;
    } indexed[] = {
        {"re authorizations", "HIPAA-compliant authorizations"},
        {"Tender follow-up to ", "tender of defense and indemnification"},
        {".msg", "site safety incident report"},
    };
    const auto& mail_case = holding(".msg");
    for (const auto& want : indexed) {
        SCOPED_TRACE(want.name);
        const json::object* doc = nullptr;
        for (const auto& c : cases_) {
            for (const auto& [name, d] : c.documents) {
                // The words may stand anywhere in the name, and every case is searched because
                // these letters need not belong to the case with the e-mail. With several matches
                // the last one is checked.
                if (name.find(want.name) != std::string::npos) doc = &d;
            }
        }
        ASSERT_NE(doc, nullptr);
        EXPECT_NE(text_of(doc->at("id").as_int64()).find(want.words), std::string::npos);
    }
    const json::object* filed = nullptr;
    for (const auto& [name, d] : mail_case.documents) {
        // rfind with position 0 can match only at the start, so this is a prefix test. The
        // attachment is looked for in the e-mail's own case.
        if (name.rfind("Site Safety Incident Report ", 0) == 0) filed = &d;
    }
    ASSERT_NE(filed, nullptr) << "processing filed the e-mail's attachment as a case document";
    EXPECT_EQ(filed->at("content_type"), "application/pdf");
    EXPECT_NE(text_of(filed->at("id").as_int64()).find("SITE SAFETY INCIDENT REPORT"),
              std::string::npos);
    EXPECT_EQ(mail_case.count("failed"), 0);
    // With `processed` equal to `received`, the e-mail and its attachment both went through and no
    // document of the case was skipped, junked or dismissed.
    EXPECT_EQ(mail_case.count("processed"), mail_case.count("received"));
}

TEST_F(SeedFormats, ADamagedDownloadFailsAndAPasswordedPdfWaitsForADecision) {
    const auto& c = holding("(download).pdf");
    // The two failures are the damaged download and the locked PDF checked below.
    EXPECT_EQ(c.count("failed"), 2);
    const auto* damaged = c.entry("failures", "(download).pdf");
    ASSERT_NE(damaged, nullptr) << json::serialize(c.failures);
    EXPECT_NE(damaged->at("reason").as_string().find("damaged"), json::string::npos);
    EXPECT_EQ(damaged->at("retryable"), true);
    EXPECT_EQ(damaged->at("retry_count").as_int64(), 0);

    // Found by how its name begins, so entry(), which matches endings, cannot be used.
    const json::object* locked = nullptr;
    for (const auto& e : c.failures.at("failures").as_array()) {
        if (e.at("filename").as_string().starts_with("Certified Payroll - "))
            locked = &e.as_object();
    }
    ASSERT_NE(locked, nullptr) << "in the same case: " << json::serialize(c.failures);
    EXPECT_NE(locked->at("reason").as_string().find("password-protected"), json::string::npos);
    // All 5 of 5 retries are used up, while the damaged file above has used none. That is why only
    // one of the two failures counts as retryable in the breakdown.
    EXPECT_EQ(locked->at("retry_count").as_int64(), 5);
    EXPECT_EQ(locked->at("retry_limit").as_int64(), 5);
    EXPECT_EQ(locked->at("retryable"), false) << "needs a person's decision";
    EXPECT_EQ(c.breakdown.at("recovery").at("retryable").as_int64(), 1);

    // Asking for a retry anyway is not an error: the answer is 200, and its status says that the
    // document still waits for a decision.
    auto retry = server_->send(
        "POST",
        "/api/pipeline/queue/" + std::to_string(locked->at("document_id").as_int64()) + "/retry",
        "", admin_);
    ASSERT_EQ(retry.status, 200);
    EXPECT_EQ(json::parse(retry.body).at("status"), "needs_decision");
}

TEST_F(SeedFormats, AnIllegibleFaxIsJunkAndADismissedFileKeepsItsHistory) {
    const auto& c = holding(" site photos export.pdf");
    EXPECT_EQ(c.count("junk"), 1);
    EXPECT_EQ(c.count("dismissed"), 1);
    const json::object* fax = nullptr;
    for (const auto& e : c.failures.at("junk").as_array()) {
        if (e.at("filename").as_string().starts_with("Fax ")) fax = &e.as_object();
    }
    ASSERT_NE(fax, nullptr) << json::serialize(c.failures);
    // Only the start of the reason is compared, so further detail may follow the code.
    EXPECT_EQ(fax->at("reason").as_string().rfind("no_text_recoverable", 0), 0u);

    const auto* dismissed = c.entry("dismissed", " site photos export.pdf");
    ASSERT_NE(dismissed, nullptr);
    // Dismissing the file keeps the reason of the failure that came before it.
    EXPECT_NE(dismissed->at("reason").as_string().find("damaged"), json::string::npos)
        << "its failed run stays on record";
    EXPECT_TRUE(dismissed->at("dismissed_at").is_string());
    EXPECT_TRUE(dismissed->at("dismissed_by").is_int64());
    EXPECT_EQ(c.document(" site photos export.pdf"), nullptr) << "not listed with the case";
}

}  // namespace
