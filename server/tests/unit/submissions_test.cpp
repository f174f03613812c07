// The submissions store's housekeeping purges and the estimate's arithmetic.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "store/migrate.hpp"
#include "submissions/manifest.hpp"
#include "submissions/store.hpp"

namespace fs = std::filesystem;
using namespace merid::server;
using namespace merid::server::submissions;

namespace {

// One firm with an old and a fresh draft, an old and a fresh rejection and an approved one;
// the old rejection shares its bytes with a document.
class SubmissionStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel runs apart, and a file left under the same name is removed
        // before it is opened.
        file_ = fs::temp_directory_path() /
                ("merid-submissions-" + std::to_string(::getpid()) + ".sqlite3");
        fs::remove(file_);
        conn_ = std::make_unique<store::Connection>(file_);
        store::migrate(*conn_);
        // The dates fall on both sides of 1 February 2020, the cut the test uses. The two drafts
        // differ only in updated_at and the two rejections in decided_at, so each purge is tied to
        // one column. Parent rows are inserted before the rows that refer to them.
        conn_->exec(R"SQL(
            INSERT INTO firms (id, name, created_at) VALUES (1, 'A', 't');
            INSERT INTO users (id, email, role, org_id, created_at) VALUES
              (1, 'a@a.example', 'attorney', 1, 't');
            INSERT INTO cases (id, case_caption, created_at, updated_at) VALUES (1, 'C', 't', 't');
            INSERT INTO blobs (sha256, size, storage_key, created_at) VALUES ('shared', 1, 'k', 't');
            INSERT INTO documents (id, case_id, filename, original_filename, content_type, sha256,
                                   size, created_at)
            VALUES (10, 1, 'a.pdf', 'a.pdf', 'application/pdf', 'shared', 1, 't');
            INSERT INTO submissions (id, org_id, status, file_count, total_bytes, created_at,
                                     updated_at, decided_at) VALUES
              (1, 1, 'draft', 1, 1, '2020-01-01T00:00:00Z', '2020-01-01T00:00:00Z', NULL),
              (2, 1, 'draft', 1, 1, '2020-01-01T00:00:00Z', '2020-03-01T00:00:00Z', NULL),
              (3, 1, 'rejected', 2, 2, '2020-01-01T00:00:00Z', '2020-01-01T00:00:00Z',
               '2020-01-02T00:00:00Z'),
              (4, 1, 'rejected', 1, 1, '2020-01-01T00:00:00Z', '2020-01-01T00:00:00Z',
               '2020-03-01T00:00:00Z'),
              (5, 1, 'approved', 1, 1, '2020-01-01T00:00:00Z', '2020-01-01T00:00:00Z',
               '2020-01-02T00:00:00Z');
            INSERT INTO submission_files (submission_id, position, name, size, sha256) VALUES
              (1, 0, 'old-draft.pdf', 1, 'old-draft'), (2, 0, 'fresh-draft.pdf', 1, 'fresh'),
              (3, 0, 'r1.pdf', 1, 'rejected'), (3, 1, 'r2.pdf', 1, 'shared'),
              (4, 0, 'r3.pdf', 1, 'fresh-rejected'), (5, 0, 'ok.pdf', 1, 'approved');
        )SQL");
    }
    void TearDown() override {
        // The connection lets go of the file before it is removed.
        conn_.reset();
        fs::remove(file_);
    }

    fs::path file_;
    std::unique_ptr<store::Connection> conn_;
};

TEST_F(SubmissionStoreTest, PurgesTakeOnlyWhatIsOldEnoughAndOnlyOnce) {
    const std::string cut = "2020-02-01T00:00:00Z";
    // Draft 2 was created on the same day as draft 1 but updated in March, so age counts from the
    // last update. The purge returns the hashes of the files it dropped.
    EXPECT_EQ(purge_stale_drafts(*conn_, cut), std::vector<std::string>{"old-draft"});
    EXPECT_FALSE(find_submission(*conn_, 1)) << "the stale draft is gone";
    EXPECT_TRUE(find_submission(*conn_, 2)) << "a draft touched since stays";
    EXPECT_FALSE(bytes_referenced(*conn_, "old-draft"));

    // Sorted because the test does not depend on the order in which hashes come back.
    auto rejected = purge_rejected_files(*conn_, cut);
    std::sort(rejected.begin(), rejected.end());
    // "shared" is returned although a document still uses it. A caller must therefore ask
    // bytes_referenced about each hash before it deletes the stored bytes.
    EXPECT_EQ(rejected, (std::vector<std::string>{"rejected", "shared"}));
    EXPECT_TRUE(purge_rejected_files(*conn_, cut).empty()) << "once";
    const auto kept = find_submission(*conn_, 3);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->status, "rejected") << "the record and its reason stay for the client";
    // The manifest keeps its entries and names and loses only the hashes.
    for (const auto& f : kept->manifest) EXPECT_FALSE(f.sha256) << f.name;
    EXPECT_FALSE(bytes_referenced(*conn_, "rejected"));
    EXPECT_TRUE(bytes_referenced(*conn_, "shared")) << "a document still holds these bytes";
    // Submission 4 was last updated in January but decided in March, so a rejection's age counts
    // from the decision.
    EXPECT_TRUE(find_submission(*conn_, 4)->manifest.front().sha256) << "rejected lately";
    // Submission 5 was decided before the cut, but it is approved, so its file stays.
    EXPECT_TRUE(bytes_referenced(*conn_, "approved"));
}

TEST(SubmissionEstimate, CountsOnlyUnflaggedFilesAndOrdersLowBeforeHigh) {
    std::vector<ManifestEntry> entries = {
        {"brief.pdf", 300 * 1024, std::nullopt, {}},
        {"photo.jpg", 5 * 1024 * 1024, std::nullopt, {}},
        {"empty.pdf", 0, std::nullopt, {}},
        {"call.mp3", 1024, std::nullopt, {}},
    };
    // Flags must be set before the estimate, which skips flagged entries. The empty file and the
    // recording drop out, leaving two documents of four.
    flag_entries(entries);
    const auto e = estimate_cost(entries, 0.02);
    EXPECT_EQ(e.documents, 2);
    EXPECT_EQ(e.pages_low, 2 + 1);   // 300 KB at 150 KB a page, and one image page
    EXPECT_EQ(e.pages_high, 6 + 1);  // 300 KB at 50 KB a page
    // Cost is pages times the price: 3 * 0.02 = 0.06 for the low figure and 7 * 0.02 = 0.14 for
    // the high one.
    EXPECT_DOUBLE_EQ(e.cost_usd_low, 0.06);
    EXPECT_DOUBLE_EQ(e.cost_usd_high, 0.14);
    EXPECT_LE(e.minutes_low, e.minutes_high);
    // An empty list takes no time at all; no minimum is added.
    EXPECT_EQ(estimate_cost({}, 0.02).minutes_high, 0);
}

}  // namespace
