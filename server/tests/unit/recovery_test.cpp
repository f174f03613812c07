#include <gtest/gtest.h>
#include <unistd.h>

#include <boost/json.hpp>
#include <filesystem>

#include "pipeline/integrity.hpp"
#include "pipeline/jobs_store.hpp"
#include "pipeline/recovery.hpp"
#include "pipeline/recovery_jobs.hpp"
#include "pipeline/recovery_store.hpp"
#include "store/migrate.hpp"

using namespace merid::server;
using namespace merid::server::pipeline;
namespace fs = std::filesystem;
namespace json = boost::json;

namespace {

DocumentOutcome outcome(bool dismissed, bool junk, bool work_open, bool text,
                        const std::string& state, std::optional<std::string> skip,
                        std::int64_t retries = 0) {
    DocumentOutcome d;
    d.dismissed = dismissed;
    d.junk = junk;
    d.work_open = work_open;
    d.text_extracted = text;
    d.operational_state = state;
    d.skip_reason = std::move(skip);
    d.retry_count = retries;
    return d;
}

TEST(IntegrityRule, EveryOutcomeFallsInOneBucketAndTheCountsAddUp) {
    struct Row {
        const char* label;
        DocumentOutcome d;
        Bucket bucket;
        bool retryable, needs_decision;
    };
    const std::vector<Row> rows = {
        {"indexed", outcome(false, false, false, true, "complete", {}), Bucket::Processed, false,
         false},
        {"queued run", outcome(false, false, true, false, "pending_runnable", {}),
         Bucket::Processing, false, false},
        {"re-run of an indexed document", outcome(false, false, true, true, "active", {}),
         Bucket::Processing, false, false},
        {"failed for good", outcome(false, false, false, false, "attention_required", {}),
         Bucket::Failed, true, false},
        {"failed after an earlier success",
         outcome(false, false, false, true, "attention_required", {}), Bucket::Failed, true, false},
        {"failed at the limit", outcome(false, false, false, false, "attention_required", {}, 5),
         Bucket::Failed, false, true},
        {"junk", outcome(false, true, false, false, "attention_required", "no_text_recoverable: x"),
         Bucket::Junk, true, false},
        {"junk at the limit", outcome(false, true, false, false, "attention_required", {}, 5),
         Bucket::Junk, false, true},
        {"photograph", outcome(false, false, false, false, "accepted_terminal", "photograph"),
         Bucket::Skipped, false, false},
        {"no text found", outcome(false, false, false, false, "accepted_terminal", "no_text_found"),
         Bucket::Skipped, true, false},
        {"scan without text layer",
         outcome(false, false, false, false, "attention_required", "no text"), Bucket::Skipped,
         true, false},
        {"blank", outcome(false, false, false, false, "accepted_terminal", "blank"),
         Bucket::Skipped, false, false},
        {"terminal without text or reason",
         outcome(false, false, false, false, "accepted_terminal", {}), Bucket::Skipped, true,
         false},
        {"dismissed failure", outcome(true, false, false, false, "accepted_terminal", {}, 5),
         Bucket::Dismissed, false, false},
        {"dismissed while running", outcome(true, true, true, false, "active", {}),
         Bucket::Dismissed, false, false},
        {"never processed", outcome(false, false, false, false, "pending_runnable", {}),
         Bucket::Unaccounted, false, false},
        {"active with its run lost", outcome(false, false, false, false, "active", {}),
         Bucket::Unaccounted, false, false},
    };
    std::vector<DocumentOutcome> all;
    for (const auto& r : rows) {
        EXPECT_EQ(bucket_of(r.d), r.bucket) << r.label;
        EXPECT_EQ(retryable(r.d), r.retryable) << r.label;
        EXPECT_EQ(needs_decision(r.d), r.needs_decision) << r.label;
        all.push_back(r.d);
    }
    const auto n = count_outcomes(all);
    EXPECT_EQ(n.received, static_cast<std::int64_t>(rows.size()));
    EXPECT_EQ(n.received, n.processed + n.processing + n.failed + n.junk + n.skipped + n.dismissed +
                              n.unaccounted);
    EXPECT_EQ(n.processed, 1);
    EXPECT_EQ(n.processing, 2);
    EXPECT_EQ(n.failed, 3);
    EXPECT_EQ(n.junk, 2);
    EXPECT_EQ(n.skipped, 5);
    EXPECT_EQ(n.dismissed, 2);
    EXPECT_EQ(n.unaccounted, 2);

    const auto b = break_down(all);
    EXPECT_EQ(b.photographs + b.media + b.no_text_found + b.blank + b.no_text_recoverable,
              n.skipped)
        << "the skip kinds split the skipped documents";
    EXPECT_EQ(b.photographs, 1);
    EXPECT_EQ(b.blank, 1);
    EXPECT_EQ(b.no_text_found, 3);
    EXPECT_EQ(b.retryable_failures, 2) << "failures below the limit; junk is a person's call";

    const auto lists = failure_lists(all);
    EXPECT_EQ(lists.failures.size(), 3u);
    EXPECT_EQ(lists.junk.size(), 2u);
    EXPECT_EQ(lists.skips.size(), 5u);
    EXPECT_EQ(lists.dismissed.size(), 2u);
}

TEST(IntegrityRule, SkipReasonsAreToldApart) {
    const std::vector<std::pair<std::string, SkipKind>> rows = {
        {"photograph", SkipKind::Photograph},
        {"Classified as a photograph", SkipKind::Photograph},
        {"media file (video)", SkipKind::Media},
        {"not OCR-applicable", SkipKind::Media},
        {"blank", SkipKind::Blank},
        {"no_text_recoverable: OCR found marks", SkipKind::NoTextRecoverable},
        {"no_text_found", SkipKind::NoTextFound},
        {"no text", SkipKind::NoTextFound},
    };
    for (const auto& [reason, kind] : rows) EXPECT_EQ(skip_kind(reason), kind) << reason;
}

// Two firms, a case each; a person of each firm; one document per case that failed.
class RecoveryStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = fs::temp_directory_path() /
                ("merid-recovery-" + std::to_string(::getpid()) + ".sqlite3");
        fs::remove(file_);
        conn_ = std::make_unique<store::Connection>(file_);
        store::migrate(*conn_);
        conn_->exec(R"SQL(
            INSERT INTO firms (id, name, created_at) VALUES (1, 'A', 't'), (2, 'B', 't');
            INSERT INTO users (id, email, role, org_id, created_at) VALUES
              (1, 'a@a.example', 'attorney', 1, 't'), (2, 'b@b.example', 'attorney', 2, 't');
            INSERT INTO cases (id, case_caption, created_at, updated_at) VALUES
              (1, 'Case of A', 't', 't'), (2, 'Case of B', 't', 't');
            INSERT INTO firm_case_grants VALUES (1, 1), (2, 2);
            INSERT INTO blobs (sha256, size, storage_key, created_at) VALUES ('s', 1, 'k', 't');
            INSERT INTO documents (id, case_id, filename, original_filename, content_type, sha256,
                                   size, operational_state, extraction_summary, created_at)
            VALUES
              (10, 1, 'a.pdf', 'a.pdf', 'application/pdf', 's', 1, 'attention_required',
               'Processing failed: the stored file is missing', 't'),
              (11, 1, 'b.pdf', 'b.pdf', 'application/pdf', 's', 1, 'complete', NULL, 't'),
              (20, 2, 'c.pdf', 'c.pdf', 'application/pdf', 's', 1, 'attention_required',
               'Processing failed: damaged', 't');
            UPDATE documents SET text_extracted = 1 WHERE id = 11;
        )SQL");
    }
    void TearDown() override {
        conn_.reset();
        fs::remove(file_);
    }
    std::int64_t scalar(const std::string& sql) {
        auto st = conn_->prepare(sql);
        st.step();
        return st.get_int(0);
    }
    // Runs every due job that is not a document's processing; returns how many it ran.
    int run_recovery_jobs() {
        int n = 0;
        while (auto job = claim_next_job(*conn_, "w", 60)) {
            if (job->kind == kProcessKind) {
                complete_job(*conn_, job->id, "w", "{}");
                continue;
            }
            run_recovery_job(*conn_, *job, "w");
            ++n;
        }
        return n;
    }
    const http::Principal a_{1, "attorney", 1, "a@a.example"};
    const http::Principal b_{2, "attorney", 2, "b@b.example"};
    fs::path file_;
    std::unique_ptr<store::Connection> conn_;
};

TEST_F(RecoveryStoreTest, DismissKeepsTheRowCancelsOpenWorkAndIsIdempotent) {
    const auto retry = retry_document(*conn_, 10);
    ASSERT_TRUE(retry.ok);
    ASSERT_TRUE(retry.job_id);
    EXPECT_EQ(retry.retry_count, 1);
    EXPECT_EQ(bucket_of(*document_outcome(*conn_, 10)), Bucket::Processing);
    const auto claimed = claim_next_job(*conn_, "w", 60);
    ASSERT_TRUE(claimed);
    EXPECT_EQ(json::parse(claimed->payload).at("force_ocr"), true);

    const auto first = dismiss(*conn_, 10, 1);
    EXPECT_FALSE(first.already_dismissed);
    EXPECT_EQ(first.cancelled_jobs, 1);
    EXPECT_EQ(first.dismissed_by, 1);
    complete_job(*conn_, claimed->id, "w", "{}");
    EXPECT_EQ(scalar("SELECT count(*) FROM jobs WHERE state = 'cancelled'"), 1)
        << "the worker still running it cannot complete a cancelled job";

    const auto again = dismiss(*conn_, 10, 2);
    EXPECT_TRUE(again.already_dismissed);
    EXPECT_EQ(again.dismissed_at, first.dismissed_at);
    EXPECT_EQ(again.dismissed_by, 1) << "the first dismissal's who and when stay";
    EXPECT_EQ(scalar("SELECT count(*) FROM documents WHERE id = 10"), 1);

    const auto lists = failure_lists(case_outcomes(*conn_, 1));
    ASSERT_EQ(lists.dismissed.size(), 1u);
    EXPECT_EQ(lists.dismissed[0].reason, "the stored file is missing");
    EXPECT_EQ(lists.dismissed[0].retry_count, 1);
    EXPECT_TRUE(lists.failures.empty());
    const auto refused = retry_document(*conn_, 10);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.status, "dismissed");
}

TEST_F(RecoveryStoreTest, KeepingJunkSendsItThroughThePipelineAgain) {
    conn_->exec(
        "UPDATE documents SET is_junk = 1, skip_reason = 'no_text_recoverable: marks only', "
        "extraction_summary = 'No readable text: marks only' WHERE id = 11");
    const auto lists = failure_lists(case_outcomes(*conn_, 1));
    ASSERT_EQ(lists.junk.size(), 1u);
    EXPECT_EQ(lists.junk[0].reason, "no_text_recoverable: marks only");
    EXPECT_EQ(lists.junk[0].detail, "No readable text: marks only");
    EXPECT_TRUE(lists.junk[0].retryable);

    const auto kept = retry_document(*conn_, 11);
    EXPECT_TRUE(kept.ok);
    EXPECT_EQ(kept.retry_count, 1);
    const auto d = document_outcome(*conn_, 11);
    EXPECT_FALSE(d->junk) << "the new run decides again";
    EXPECT_EQ(bucket_of(*d), Bucket::Processing);
    const auto twice = retry_document(*conn_, 11);
    EXPECT_TRUE(twice.ok);
    EXPECT_EQ(twice.retry_count, 1) << "an open run is reported, not doubled";
    EXPECT_EQ(scalar("SELECT count(*) FROM jobs WHERE document_id = 11"), 1);
}

TEST_F(RecoveryStoreTest, ADeferredJobWaitsWithoutSpendingAnAttempt) {
    const auto id = queue_job(*conn_, kPortfolioRetryKind, std::nullopt, "{}");
    auto job = claim_next_job(*conn_, "w", 60);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->attempts, 1);
    defer_job(*conn_, id, "w", 60, R"({"next":1})");
    EXPECT_FALSE(claim_next_job(*conn_, "w", 60)) << "not before its time";
    defer_job(*conn_, id, "nobody", -1, "{}");  // only the holder may defer
    conn_->prepare("UPDATE jobs SET not_before = ? WHERE id = ?")
        .bind_all(store::iso_from_now(-1), id)
        .run();
    job = claim_next_job(*conn_, "w", 60);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->attempts, 1) << "waiting is not an attempt";
    EXPECT_EQ(job->payload, R"({"next":1})");
}

TEST_F(RecoveryStoreTest, ACaseBulkRetryRunsOnceAtATimeAndRetriesEachFailure) {
    const auto first = retry_case_failures(*conn_, 1);
    EXPECT_EQ(first.queued, 1);
    EXPECT_FALSE(first.already_running);
    const auto second = retry_case_failures(*conn_, 1);
    EXPECT_TRUE(second.already_running);
    EXPECT_EQ(second.queued, 1);
    EXPECT_FALSE(retry_case_failures(*conn_, 2).already_running) << "another case runs apart";

    conn_->exec("DELETE FROM jobs WHERE case_id = 2");
    EXPECT_EQ(run_recovery_jobs(), 1);
    EXPECT_EQ(scalar("SELECT retry_count FROM documents WHERE id = 10"), 1);
    EXPECT_EQ(scalar("SELECT retry_count FROM documents WHERE id = 20"), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM jobs WHERE document_id = 10 AND parent_id IS NOT NULL "
                     "AND state = 'complete'"),
              1);
}

TEST_F(RecoveryStoreTest, PortfolioRecoveryCoversOnlyTheCallersCasesOneAtATime) {
    const auto preview = preview_recovery(*conn_, a_);
    ASSERT_EQ(preview.cases.size(), 1u);
    EXPECT_EQ(preview.cases[0].case_id, 1);
    EXPECT_EQ(preview.cases[0].case_caption, "Case of A");
    EXPECT_EQ(preview.failures, 1);

    const auto started = start_recovery(*conn_, a_, true);
    EXPECT_EQ(started.cases, 1);
    EXPECT_FALSE(started.already_running);
    EXPECT_TRUE(start_recovery(*conn_, a_, true).already_running);
    const auto other = preview_recovery(*conn_, b_);
    ASSERT_EQ(other.cases.size(), 1u);
    EXPECT_EQ(other.cases[0].case_id, 2) << "the run of firm A is no business of firm B";

    // First claim queues case 1's failure and waits for it.
    auto job = claim_next_job(*conn_, "w", 60);
    ASSERT_TRUE(job);
    run_recovery_job(*conn_, *job, "w");
    EXPECT_EQ(scalar("SELECT retry_count FROM documents WHERE id = 10"), 1);
    conn_->exec("UPDATE jobs SET not_before = NULL");
    job = claim_next_job(*conn_, "w", 60);
    ASSERT_TRUE(job);
    ASSERT_EQ(job->kind, kPortfolioRetryKind);
    run_recovery_job(*conn_, *job, "w");  // its run for case 1 is still open: it waits
    EXPECT_EQ(scalar("SELECT state = 'queued' FROM jobs WHERE kind = 'portfolio.retry_failed'"), 1);
    EXPECT_EQ(scalar("SELECT retry_count FROM documents WHERE id = 10"), 1);
    job = claim_next_job(*conn_, "w", 60);
    ASSERT_TRUE(job);
    ASSERT_EQ(job->kind, kProcessKind);
    complete_job(*conn_, job->id, "w", "{}");
    conn_->exec("UPDATE jobs SET not_before = NULL");
    EXPECT_EQ(run_recovery_jobs(), 1);
    EXPECT_EQ(scalar("SELECT state = 'complete' FROM jobs WHERE kind = 'portfolio.retry_failed'"),
              1);
    EXPECT_EQ(scalar("SELECT retry_count FROM documents WHERE id = 20"), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM jobs WHERE case_id = 2"), 0);
}

TEST_F(RecoveryStoreTest, TheStartUpAuditQueuesOnlyDocumentsWithoutAnOutcome) {
    conn_->exec(R"SQL(
        INSERT INTO documents (id, case_id, filename, original_filename, content_type, sha256,
                               size, created_at, is_dismissed)
        VALUES (12, 1, 'new.pdf', 'new.pdf', 'application/pdf', 's', 1, 't', 0),
               (13, 1, 'gone.pdf', 'gone.pdf', 'application/pdf', 's', 1, 't', 1),
               (14, 1, 'waiting.pdf', 'waiting.pdf', 'application/pdf', 's', 1, 't', 0),
               (15, 1, 'staged.pdf', 'staged.pdf', 'application/pdf', 's', 1, 't', 0);
        INSERT INTO jobs (kind, case_id, document_id, created_at)
        VALUES ('document.process', 1, 14, 't');
        UPDATE documents SET staged_at = 't' WHERE id = 15;
    )SQL");
    EXPECT_EQ(queue_unworked_documents(*conn_), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM jobs WHERE document_id = 12 AND state = 'queued'"), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM jobs WHERE document_id = 14"), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM jobs WHERE document_id = 15"), 0)
        << "a staged document waits for its batch run";
    EXPECT_EQ(queue_unworked_documents(*conn_), 0) << "a second start finds the work queued";
    const auto n = count_outcomes(case_outcomes(*conn_, 1));
    EXPECT_EQ(n.unaccounted, 0);
    EXPECT_EQ(n.processing, 3) << "queued, running and staged documents are in processing";

    EXPECT_TRUE(retry_document(*conn_, 15).ok) << "processing a staged document now";
    EXPECT_EQ(scalar("SELECT staged_at IS NULL FROM documents WHERE id = 15"), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM jobs WHERE document_id = 15 AND state = 'queued'"), 1);
}

}  // namespace
