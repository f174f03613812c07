// Export links by the injected clock: they open until 48 hours have passed, then the file is
// deleted, the export reads `expired` and both links answer 410.

#include <gtest/gtest.h>
#include <unistd.h>

#include <boost/json.hpp>
#include <chrono>
#include <filesystem>

#include "app/services.hpp"
#include "documents/store.hpp"
#include "exhibits/exhibit.hpp"
#include "exhibits/export_job.hpp"
#include "exhibits/routes.hpp"
#include "exhibits/store.hpp"
#include "pdf/pdf_document.hpp"
#include "pipeline/jobs_store.hpp"

using namespace merid::server;
namespace fs = std::filesystem;
namespace json = boost::json;

namespace {

// Takes any token for user 1 with the admin role, so the statuses checked below turn on the links
// and the clock, not on who asks.
class AdminVerifier : public http::TokenVerifier {
public:
    std::optional<http::Principal> verify(std::string_view) const override {
        http::Principal p;
        p.user_id = 1;
        p.role = "admin";
        return p;
    }
};

// Indexes start at 0 and the scheme has no zero digit, so AA follows Z. There are 26 names of one
// letter and 26 * 26 of two, 702 in all, which makes index 701 ZZ and 702 the first name of three
// letters.
TEST(ExhibitLetters, CountInBijectiveBaseTwentySix) {
    const std::vector<std::pair<std::size_t, std::string>> rows = {
        {0, "A"}, {25, "Z"}, {26, "AA"}, {51, "AZ"}, {52, "BA"}, {701, "ZZ"}, {702, "AAA"}};
    for (const auto& [i, want] : rows) EXPECT_EQ(exhibits::exhibit_letter(i), want) << i;
}

// Path separators and reserved characters become underscores, a newline is dropped and leading
// dots go: "../../etc/passwd" would read ".._.._etc_passwd" and loses its first two dots. A name
// of dots alone has nothing left and becomes "document". An overlong name is cut ahead of its
// extension: 116 letters and ".pdf" make 120 characters.
TEST(ExhibitNames, AreSafeInAnyArchive) {
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"../../etc/passwd", "_.._etc_passwd"},
        {"a\\b:c*d?e\"f<g>h|i.pdf", "a_b_c_d_e_f_g_h_i.pdf"},
        {"...", "document"},
        {"line\nbreak.pdf", "linebreak.pdf"},
        {std::string(200, 'x') + ".pdf", std::string(116, 'x') + ".pdf"},
    };
    for (const auto& [in, want] : rows) EXPECT_EQ(exhibits::safe_file_name(in), want) << in;
}

TEST(ExhibitLinks, ExpireByTheInjectedClock) {
    const auto dir = fs::temp_directory_path() / ("merid-links-" + std::to_string(::getpid()));
    // The process id keeps test processes that run at once apart; leftovers of an earlier process
    // with the same id go first.
    fs::remove_all(dir);
    app::Config config;
    config.data_dir = dir;
    config.public_url = "http://service.test";
    auto s = app::open_services(config);
    auto conn = s->db->lease();
    const auto now_text = store::now_iso();
    conn->prepare("INSERT INTO cases (case_caption, created_at, updated_at) VALUES (?, ?, ?)")
        .bind_all(std::string("Doe v. Acme"), now_text, now_text)
        .run();
    const auto case_id = conn->last_insert_id();
    pdf::PdfDocument doc;
    doc.draw_text(doc.add_letter_page(), pdf::FontFace::Serif, 12, 72, 700, "Site plan");
    const auto bytes = doc.bytes();
    documents::NewDocument d;
    d.case_id = case_id;
    d.filename = "Site plan.pdf";
    d.original_filename = d.filename;
    d.sha256 = s->documents->put(bytes);
    d.size = static_cast<std::int64_t>(bytes.size());
    const auto document_id = documents::insert_document(*conn, d);

    auto now = std::chrono::system_clock::now();
    // Holds now by reference, so the job and the routes read one shared time, and changing now
    // below moves it for both.
    const exhibits::Clock clock = [&now] { return now; };
    const auto job_id =
        exhibits::queue_export(*conn, case_id, "binder", std::nullopt,
                               "{\"document_ids\":[" + std::to_string(document_id) + "]}");
    const auto claimed = pipeline::claim_next_job(*conn, "test", 60);
    // claimed is dereferenced next, so an empty queue has to end the test here.
    ASSERT_TRUE(claimed && claimed->id == job_id);
    exhibits::run_export_job(*s, *conn, *claimed, "test", 60, clock);

    http::Router router;
    exhibits::register_exhibit_routes(router, *s, clock);
    const auto get = [&](const std::string& path) {
        http::Request req;
        req.method = http::Method::Get;
        req.path = path;
        req.headers["authorization"] = "Bearer x";
        std::string pattern;
        return router.dispatch(req, AdminVerifier{}, pattern);
    };
    const auto status_path =
        "/api/cases/" + std::to_string(case_id) + "/exhibits/export/" + std::to_string(job_id);
    const auto status = json::parse(get(status_path).body);
    ASSERT_EQ(status.at("status").as_string(), "completed") << json::serialize(status);
    std::vector<std::string> links;
    for (const char* key : {"download_url", "share_url"}) {
        const std::string url(status.at(key).as_string());
        ASSERT_EQ(url.rfind("http://service.test/api/exhibits/links/", 0), 0u) << url;
        // The request takes a path without scheme or host, so the configured public_url is cut off
        // the link.
        links.push_back(url.substr(std::string("http://service.test").size()));
    }
    const auto file = dir / "exports" / (std::to_string(job_id) + ".pdf");

    // now has stood still since the export ran, so this is exactly one second short of 48 hours
    // after it.
    now += std::chrono::hours(48) - std::chrono::seconds(1);
    for (const auto& l : links) EXPECT_EQ(get(l).status, 200) << "still within 48 hours";
    EXPECT_TRUE(fs::exists(file));

    // One second past 48 hours. The links are requested before the file is looked for, because
    // only those requests run code between the two checks.
    now += std::chrono::seconds(2);
    for (const auto& l : links) EXPECT_EQ(get(l).status, 410) << "past 48 hours";
    EXPECT_FALSE(fs::exists(file)) << "the file is deleted when its links expire";
    EXPECT_EQ(json::parse(get(status_path).body).at("status").as_string(), "expired");
    // A link that was not handed out counts as unknown, 404, which keeps it apart from an expired
    // one.
    EXPECT_EQ(get("/api/exhibits/links/" + std::string(43, 'A')).status, 404);
    fs::remove_all(dir);
}

}  // namespace
