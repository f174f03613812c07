// A service killed while it reads a scan by OCR: the restarted one takes the job over at once
// and finishes it, and the scan ends as readable as if nothing had happened.

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <chrono>
#include <filesystem>
#include <thread>

#include "store/database.hpp"
#include "support/demo_users.hpp"
#include "support/jobs.hpp"
#include "support/server_process.hpp"
#include "unit/extract_fixtures.hpp"

using namespace merid::test;
namespace json = boost::json;
namespace fs = std::filesystem;

namespace {

// Used for the body and for the Content-Type header, which must agree or the server cannot split
// the form.
const std::string kBoundary = "----ocrRestartBoundary";

// Builds a multipart body with a case_id field and a file part. Each separator is "--" plus the
// boundary, the last one ends in a further "--", and lines end in CRLF as the format requires. The
// file's bytes go in unescaped.
std::string upload_form(std::int64_t case_id, const std::string& name, const std::string& bytes) {
    return "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"case_id\"\r\n\r\n" +
           std::to_string(case_id) + "\r\n--" + kBoundary +
           "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + name +
           "\"\r\nContent-Type: application/pdf\r\n\r\n" + bytes + "\r\n--" + kBoundary + "--\r\n";
}

// The scan: the image of a page of text, without any text layer.
std::string scan_pdf() {
    // The later check looks for "hoist gate" in the recognised text, so the two must be changed
    // together.
    const std::vector<std::string> lines = {"The hoist gate was left open",
                                            "on the fourth floor landing"};
    // Draws a text PDF, keeps the picture alone and wraps it in a new PDF, so the words can be
    // recovered only by OCR.
    const auto page = render_first_page(text_pdf(lines));
    const auto png = png_bytes(page.get());
    return image_pdf(png, 432, 216);
}

// Returns the state of the document's newest processing job, or an empty string if it has none, in
// which case attempts is left untouched.
std::string job_state(merid::server::store::Connection& c, std::int64_t document_id,
                      std::int64_t* attempts = nullptr) {
    auto st = c.prepare(
        "SELECT state, attempts FROM jobs WHERE document_id = ? AND kind = 'document.process' "
        "ORDER BY id DESC LIMIT 1");
    st.bind(1, document_id);
    if (!st.step()) return {};
    if (attempts) *attempts = st.get_int(1);
    return st.get_text(0);
}

TEST(OcrRestartHttp, AScanWhoseOcrWasCutShortByAKillIsReadAfterTheRestart) {
    const auto dir = make_temp_dir("merid-ocr-kill");
    std::int64_t document_id = 0;
    {
        // With a lease of an hour, the restarted server cannot be waiting for it to run out, so a
        // quick finish shows a real takeover.
        ServerProcess first(true, {"--job-lease-seconds", "3600"}, dir);
        // Clears the seeding jobs first, so the upload does not queue behind them.
        wait_for_jobs(first);
        const auto token = first.login(first.user_with_role("attorney"));
        const auto cases = json::parse(first.get("/api/cases", token).body).at("cases").as_array();
        ASSERT_FALSE(cases.empty());
        const auto case_id = cases[0].at("id").as_int64();
        const auto r =
            http_request(first.port(), "POST", "/api/pipeline/upload",
                         upload_form(case_id, "Hoist gate scan.pdf", scan_pdf()),
                         {{"Authorization", "Bearer " + token},
                          {"Content-Type", "multipart/form-data; boundary=" + kBoundary}});
        ASSERT_EQ(r.status, 200) << r.body;
        document_id = json::parse(r.body).at("document_id").as_int64();

        merid::server::store::Connection c(dir / "merid.sqlite3");
        std::string state;
        // Polls about once a millisecond to catch the job while it runs. It also stops at
        // "complete", so a scan read too quickly fails the assertion at once instead of using up
        // the tries.
        for (int i = 0; i < 5000 && state != "running" && state != "complete"; ++i) {
            state = job_state(c, document_id);
            if (state != "running") std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(state, "running") << "the scan's OCR finished before it could be interrupted";
        first.kill();
        // The connection belongs to the test, so it outlives the server. The row still says
        // "running" because a killed process cannot update it.
        ASSERT_EQ(job_state(c, document_id), "running") << "killed mid-OCR";
    }

    const auto restarted = std::chrono::steady_clock::now();
    // Same directory, no seeding and the same long lease as before.
    ServerProcess second(false, {"--job-lease-seconds", "3600"}, dir);
    wait_for_jobs(second);
    // The time is printed for information and not checked, since it depends on the machine.
    std::printf(
        "restart to the cut-short scan read: %.2f s\n",
        std::chrono::duration<double>(std::chrono::steady_clock::now() - restarted).count());
    merid::server::store::Connection c(dir / "merid.sqlite3");
    std::int64_t attempts = 0;
    EXPECT_EQ(job_state(c, document_id, &attempts), "complete");
    // The first server's claim counts as attempt 1 and the second's as attempt 2. A higher number
    // would mean the job was tried again without need.
    EXPECT_EQ(attempts, 2) << "the cut-short attempt and the one that finished";

    const auto token = second.login(second.user_with_role("attorney"));
    const auto trace =
        json::parse(second.get("/api/pipeline/trace/" + std::to_string(document_id), token).body);
    EXPECT_EQ(trace.at("status").as_string(), "complete");
    EXPECT_EQ(trace.at("indexing").at("status").as_string(), "queryable");
    // Lowercased so that the match does not depend on how OCR read the capitals.
    auto st = c.prepare("SELECT lower(text) FROM document_texts WHERE document_id = ?");
    st.bind(1, document_id);
    ASSERT_TRUE(st.step());
    EXPECT_NE(st.get_text(0).find("hoist gate"), std::string::npos) << st.get_text(0);
    fs::remove_all(dir);
}

}  // namespace
