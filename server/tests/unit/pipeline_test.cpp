#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "documents/files.hpp"
#include "documents/store.hpp"
#include "pipeline/jobs_store.hpp"
#include "pipeline/process.hpp"
#include "store/migrate.hpp"
#include "util/crypto.hpp"

using namespace merid::server;
namespace fs = std::filesystem;

namespace {

class PipelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        util::crypto_init();
        dir_ = fs::temp_directory_path() / ("merid-pipeline-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        conn_ = std::make_unique<store::Connection>(dir_ / "t.sqlite3");
        store::migrate(*conn_);
        conn_->exec(
            "INSERT INTO cases (id, case_caption, created_at, updated_at) "
            "VALUES (1, 'One', 't', 't')");
        files_ = std::make_unique<documents::FileStore>(dir_ / "documents");
    }
    void TearDown() override {
        conn_.reset();
        fs::remove_all(dir_);
    }
    std::int64_t add_text_document(const std::string& name, const std::string& text) {
        documents::NewDocument d;
        d.case_id = 1;
        d.filename = name;
        d.original_filename = name;
        d.content_type = "text/plain";
        d.sha256 = files_->put(text);
        d.size = static_cast<std::int64_t>(text.size());
        return documents::insert_document(*conn_, d);
    }
    std::int64_t count(const std::string& sql, std::int64_t id) {
        auto st = conn_->prepare(sql);
        st.bind(1, id);
        st.step();
        return st.get_int(0);
    }
    fs::path dir_;
    std::unique_ptr<store::Connection> conn_;
    std::unique_ptr<documents::FileStore> files_;
};

TEST_F(PipelineTest, ProcessingAgainReplacesThePassagesAndKeepsAConfirmedType) {
    std::string text;
    for (int i = 0; i < 40; ++i) {
        text += "The tender of defense was sent to the carrier on day " + std::to_string(i) + ".\n";
    }
    const auto id = add_text_document("Tender Letter.txt", text);
    const auto first = pipeline::process_document(*conn_, *files_, id);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->pages, 1);
    ASSERT_GT(first->passages, 1);
    const char* passages = "SELECT count(*) FROM chunks WHERE document_id = ?";
    const char* indexed =
        "SELECT count(*) FROM chunk_index WHERE rowid IN "
        "(SELECT id FROM chunks WHERE document_id = ?)";
    EXPECT_EQ(count(passages, id), first->passages);
    EXPECT_EQ(count(indexed, id), first->passages);
    EXPECT_EQ(documents::document_text(*conn_, id)->substr(0, 20), text.substr(0, 20));

    documents::confirm_type(*conn_, id, "subcontract");
    const auto again = pipeline::process_document(*conn_, *files_, id);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->passages, first->passages);
    EXPECT_EQ(count(passages, id), first->passages) << "a second run replaces, not adds";
    EXPECT_EQ(count(indexed, id), first->passages);
    EXPECT_EQ(count("SELECT count(*) FROM document_pages WHERE document_id = ?", id), 1);
    EXPECT_EQ(documents::effective_type(*conn_, id), "subcontract");
    EXPECT_EQ(
        count(
            "SELECT has_intelligence AND text_extracted AND has_chunks FROM documents WHERE id = ?",
            id),
        1);

    const auto missing = add_text_document("Gone.txt", "bytes that go missing");
    fs::remove_all(dir_ / "documents");
    struct Failure {
        std::int64_t id;
        Errc code;
        const char* reason;
    };
    const Failure failures[] = {
        {missing, Errc::Unavailable, "the stored file is missing"},
        {999999, Errc::NotFound, "the document no longer exists"},
    };
    for (const auto& f : failures) {
        const auto r = pipeline::process_document(*conn_, *files_, f.id);
        ASSERT_FALSE(r) << f.reason;
        EXPECT_EQ(r.error().code, f.code);
        EXPECT_EQ(r.error().detail, f.reason);
    }
}

TEST_F(PipelineTest, AJobIsHeldByOneWorkerUntilItsLeaseEnds) {
    const auto id = add_text_document("Note.txt", "a short note");
    pipeline::queue_processing(*conn_, 1, id, "{}");
    EXPECT_TRUE(pipeline::processing_waiting(*conn_, id));

    const auto a = pipeline::claim_processing(*conn_, "a", 120);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->document_id, id);
    EXPECT_EQ(a->attempts, 1);
    EXPECT_FALSE(pipeline::claim_processing(*conn_, "b", 120)) << "the lease holds";

    pipeline::fail_attempt(*conn_, a->id, "a", false, "transient");
    const auto b = pipeline::claim_processing(*conn_, "b", -1);  // a lease already run out
    ASSERT_TRUE(b);
    EXPECT_EQ(b->attempts, 2);
    const auto c = pipeline::claim_processing(*conn_, "c", 120);
    ASSERT_TRUE(c) << "an expired lease lets another worker take the job";
    EXPECT_EQ(c->attempts, 3);

    pipeline::complete_job(*conn_, c->id, "b", "{}");  // b no longer holds it
    EXPECT_TRUE(pipeline::processing_waiting(*conn_, id));
    pipeline::complete_job(*conn_, c->id, "c", "{}");
    EXPECT_FALSE(pipeline::processing_waiting(*conn_, id));
    EXPECT_FALSE(pipeline::claim_processing(*conn_, "a", 120));

    pipeline::queue_processing(*conn_, 1, id, "{}");
    const auto last = pipeline::claim_processing(*conn_, "a", 120);
    ASSERT_TRUE(last);
    pipeline::fail_attempt(*conn_, last->id, "a", true, "permanent");
    EXPECT_FALSE(pipeline::processing_waiting(*conn_, id));
    EXPECT_FALSE(pipeline::claim_processing(*conn_, "a", 120)) << "a failed job stays failed";
}

TEST_F(PipelineTest, AtStartEveryLeaseEndsAndOnlyJobsWithAttemptsLeftGoBack) {
    const auto doc = add_text_document("Note.txt", "a short note");
    for (int i = 0; i < 4; ++i) pipeline::queue_processing(*conn_, 1, doc, "{}");
    const auto held = pipeline::claim_processing(*conn_, "dead", 3600);
    const auto spent = pipeline::claim_processing(*conn_, "dead", 3600);
    const auto done = pipeline::claim_processing(*conn_, "dead", 3600);
    ASSERT_TRUE(held && spent && done);
    pipeline::complete_job(*conn_, done->id, "dead", "{}");
    conn_->prepare("UPDATE jobs SET attempts = max_attempts WHERE id = ?")
        .bind_all(spent->id)
        .run();

    const auto r = pipeline::reclaim_leases(*conn_);
    EXPECT_EQ(r.requeued, 1);
    EXPECT_EQ(r.failed, 1);
    EXPECT_EQ(r.failed_documents, std::vector<std::int64_t>{doc});

    // Claimable at once, in queue order, with the interrupted attempt counted.
    const auto again = pipeline::claim_processing(*conn_, "new", 120);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->id, held->id);
    EXPECT_EQ(again->attempts, 2);
    const auto queued = pipeline::claim_processing(*conn_, "new", 120);
    ASSERT_TRUE(queued);
    EXPECT_NE(queued->id, spent->id);
    EXPECT_EQ(queued->attempts, 1);
    EXPECT_FALSE(pipeline::claim_processing(*conn_, "new", 120)) << "the spent job failed";
    EXPECT_EQ(count("SELECT count(*) FROM jobs WHERE id = ? AND state = 'failed'", spent->id), 1);
    EXPECT_EQ(count("SELECT count(*) FROM jobs WHERE id = ? AND state = 'complete'", done->id), 1);
}

}  // namespace

namespace {

TEST_F(PipelineTest, WorkersClaimByPriorityThenAge) {
    conn_->exec(
        "INSERT INTO cases (id, case_caption, is_priority, created_at, updated_at) "
        "VALUES (2, 'Hot', 1, 't', 't')");
    using pipeline::JobPriority;
    std::vector<std::int64_t> batch;
    for (int i = 0; i < 30; ++i) {
        batch.push_back(add_text_document("Batch " + std::to_string(i) + ".txt", "batch"));
        pipeline::queue_processing(*conn_, 1, batch.back(), "{}", JobPriority::Batch);
    }
    const auto recovery = add_text_document("Recovery.txt", "recovery");
    pipeline::queue_processing(*conn_, 1, recovery, "{}", JobPriority::Recovery);
    const auto upload = add_text_document("Upload.txt", "upload");
    pipeline::queue_processing(*conn_, 1, upload, "{}", JobPriority::Upload);
    const auto hot = add_text_document("Hot.txt", "hot");
    conn_->exec("UPDATE documents SET case_id = 2 WHERE filename = 'Hot.txt'");
    pipeline::queue_processing(*conn_, 2, hot, "{}", JobPriority::Batch);
    const auto hot_recovery = add_text_document("Hot recovery.txt", "hot recovery");
    conn_->exec("UPDATE documents SET case_id = 2 WHERE filename = 'Hot recovery.txt'");
    pipeline::queue_processing(*conn_, 2, hot_recovery, "{}", JobPriority::Recovery);

    std::vector<std::int64_t> want = {hot, upload};
    want.insert(want.end(), batch.begin(), batch.end());
    want.push_back(recovery);
    want.push_back(hot_recovery);  // recovery waits behind everything, in a hot case too
    std::vector<std::int64_t> got;
    while (const auto job = pipeline::claim_next_job(*conn_, "w", 120)) {
        got.push_back(job->document_id);
    }
    EXPECT_EQ(got, want);

    // The processing-only claim keeps the same order.
    const auto late_batch = add_text_document("Late batch.txt", "late");
    pipeline::queue_processing(*conn_, 1, late_batch, "{}", JobPriority::Batch);
    const auto late_upload = add_text_document("Late upload.txt", "late upload");
    pipeline::queue_processing(*conn_, 1, late_upload, "{}", JobPriority::Upload);
    const auto first = pipeline::claim_processing(*conn_, "w", 120);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->document_id, late_upload);
}

TEST_F(PipelineTest, ARunningJobRecordsEachStepAndAClaimClearsIt) {
    const auto id = add_text_document("Note.txt", "a short note about the hoist");
    pipeline::queue_processing(*conn_, 1, id, "{}");
    const auto job = pipeline::claim_next_job(*conn_, "w", 120);
    ASSERT_TRUE(job);
    std::vector<std::string> steps;
    const auto r =
        pipeline::process_document(*conn_, *files_, id, false, [&](const std::string& step) {
            pipeline::set_job_progress(*conn_, job->id, step);
            steps.push_back(step);
        });
    ASSERT_TRUE(r);
    EXPECT_EQ(steps, (std::vector<std::string>{"text_extraction", "classification", "indexing"}));
    auto read = conn_->prepare("SELECT progress FROM jobs WHERE id = ?");
    read.bind(1, job->id);
    ASSERT_TRUE(read.step());
    EXPECT_EQ(read.get_text(0), "indexing");
    read.reset();

    pipeline::fail_attempt(*conn_, job->id, "w", false, "transient");
    ASSERT_TRUE(pipeline::claim_next_job(*conn_, "w", 120));
    auto again = conn_->prepare("SELECT progress IS NULL FROM jobs WHERE id = ?");
    again.bind(1, job->id);
    ASSERT_TRUE(again.step());
    EXPECT_EQ(again.get_int(0), 1) << "a new attempt starts without the old step";
}

}  // namespace
