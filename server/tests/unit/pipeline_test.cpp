/*
 * Runs the document pipeline against a real SQLite file and a file store in a temporary directory.
 * Documents are stored, processed into text, a type and indexed passages, and flagged for review
 * when the type is doubtful. Jobs lead workers through that: a claim takes the next job under a
 * lease and counts an attempt, and the holder then completes or fails it. The tests follow this
 * state through second runs, expired leases, a restart and the review cleanup, often by reading
 * the tables directly. A type confirmed by a person has to survive all of it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "documents/files.hpp"
#include "documents/store.hpp"
#include "pipeline/jobs_store.hpp"
#include "pipeline/process.hpp"
#include "pipeline/review.hpp"
#include "store/migrate.hpp"
#include "util/crypto.hpp"

using namespace merid::server;
namespace fs = std::filesystem;

namespace {

// Gives each test a new database holding case 1 and user 7, the ids the tests pass as plain
// numbers.
class PipelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        util::crypto_init();
        dir_ = fs::temp_directory_path() / ("merid-pipeline-" + std::to_string(::getpid()));
        // The process id keeps parallel runs apart, but tests within one process share the path,
        // so leftovers of an aborted test have to go first.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        conn_ = std::make_unique<store::Connection>(dir_ / "t.sqlite3");
        // The tables have to exist before the rows below go in.
        store::migrate(*conn_);
        conn_->exec(
            "INSERT INTO cases (id, case_caption, created_at, updated_at) "
            "VALUES (1, 'One', 't', 't')");
        conn_->exec(
            "INSERT INTO users (id, email, role, created_at) "
            "VALUES (7, 'reviewer@example.test', 'attorney', 't')");
        files_ = std::make_unique<documents::FileStore>(dir_ / "documents");
    }
    void TearDown() override {
        // The connection closes before its directory is deleted, so the database file is not
        // removed while still open.
        conn_.reset();
        fs::remove_all(dir_);
    }
    // Stores the bytes first, because the row needs the hash that put returns to find them again.
    // The document lands in case 1; a test that needs another case changes the row afterwards.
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
    // The query takes one parameter and must find a row. A NULL column comes back as an empty
    // optional, so "no reason" can be compared with std::nullopt.
    std::optional<std::string> text_of(const std::string& sql, std::int64_t id) {
        auto st = conn_->prepare(sql);
        st.bind(1, id);
        st.step();
        return st.get_opt_text(0);
    }
    // Reads one integer, so it also serves for flags and ids such as needs_review and reviewed_by.
    // The query has to use its one parameter.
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
    // Forty lines are enough for more than one passage, which is asserted below, so the second run
    // has several rows to replace.
    for (int i = 0; i < 40; ++i) {
        text += "The tender of defense was sent to the carrier on day " + std::to_string(i) + ".\n";
    }
    const auto id = add_text_document("Tender Letter.txt", text);
    const auto first = pipeline::process_document(*conn_, *files_, id);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->pages, 1);
    ASSERT_GT(first->passages, 1);
    const char* passages = "SELECT count(*) FROM chunks WHERE document_id = ?";
    // The index has no document column here; its rowid is the id of the passage, so it is counted
    // through the chunks table.
    const char* indexed =
        "SELECT count(*) FROM chunk_index WHERE rowid IN "
        "(SELECT id FROM chunks WHERE document_id = ?)";
    EXPECT_EQ(count(passages, id), first->passages);
    EXPECT_EQ(count(indexed, id), first->passages);
    EXPECT_EQ(documents::document_text(*conn_, id)->substr(0, 20), text.substr(0, 20));

    // The type differs from what a tender letter suggests, so the second run would visibly
    // overwrite it if it did not respect the confirmation.
    documents::confirm_type(*conn_, id, "subcontract", 7);
    const auto again = pipeline::process_document(*conn_, *files_, id);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->passages, first->passages);
    EXPECT_EQ(count(passages, id), first->passages) << "a second run replaces, not adds";
    EXPECT_EQ(count(indexed, id), first->passages);
    EXPECT_EQ(count("SELECT count(*) FROM document_pages WHERE document_id = ?", id), 1);
    EXPECT_EQ(documents::effective_type(*conn_, id), "subcontract");
    // Processing gives text and passages; the case's next intelligence run reads the facts.
    EXPECT_EQ(count("SELECT text_extracted AND has_chunks AND NOT has_intelligence FROM documents "
                    "WHERE id = ?",
                    id),
              1);

    // The document is added while the store still exists. Removing the store afterwards leaves a
    // row whose bytes are gone, unlike id 999999, which has no row at all.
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
        // Both failures come back as values, not exceptions, and the exact wording of the detail
        // is checked, so changing a text there means changing it here.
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

    // The attempt is counted when the job is claimed, not when it ends, so the first claim already
    // reads 1.
    const auto a = pipeline::claim_processing(*conn_, "a", 120);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->document_id, id);
    EXPECT_EQ(a->attempts, 1);
    EXPECT_FALSE(pipeline::claim_processing(*conn_, "b", 120)) << "the lease holds";

    // With false the failure is not final: the job can be claimed again at once and keeps its
    // count, so the next claim makes it 2.
    pipeline::fail_attempt(*conn_, a->id, "a", false, "transient");
    const auto b = pipeline::claim_processing(*conn_, "b", -1);  // a lease already run out
    ASSERT_TRUE(b);
    EXPECT_EQ(b->attempts, 2);
    // The negative lease of the claim before has already ended, so this one succeeds without the
    // test having to wait.
    const auto c = pipeline::claim_processing(*conn_, "c", 120);
    ASSERT_TRUE(c) << "an expired lease lets another worker take the job";
    EXPECT_EQ(c->attempts, 3);

    pipeline::complete_job(*conn_, c->id, "b", "{}");  // b no longer holds it
    // Completing takes effect for the current holder alone. Otherwise a slow worker whose lease
    // ran out could close a job that another one is still running.
    EXPECT_TRUE(pipeline::processing_waiting(*conn_, id));
    pipeline::complete_job(*conn_, c->id, "c", "{}");
    EXPECT_FALSE(pipeline::processing_waiting(*conn_, id));
    EXPECT_FALSE(pipeline::claim_processing(*conn_, "a", 120));

    // A finished job does not stop the same document from being queued again.
    pipeline::queue_processing(*conn_, 1, id, "{}");
    const auto last = pipeline::claim_processing(*conn_, "a", 120);
    ASSERT_TRUE(last);
    // With true the job ends on its first attempt, although the earlier job went on after a
    // transient failure.
    pipeline::fail_attempt(*conn_, last->id, "a", true, "permanent");
    EXPECT_FALSE(pipeline::processing_waiting(*conn_, id));
    EXPECT_FALSE(pipeline::claim_processing(*conn_, "a", 120)) << "a failed job stays failed";
}

TEST_F(PipelineTest, AtStartEveryLeaseEndsAndOnlyJobsWithAttemptsLeftGoBack) {
    const auto doc = add_text_document("Note.txt", "a short note");
    // The oldest job is claimed first, so the three claims below take the first three and the
    // fourth stays in the queue untouched.
    for (int i = 0; i < 4; ++i) pipeline::queue_processing(*conn_, 1, doc, "{}");
    // A lease of 3600 is still running when reclaim_leases is called, so it is that call and not
    // the passing of time that frees the job.
    const auto held = pipeline::claim_processing(*conn_, "dead", 3600);
    const auto spent = pipeline::claim_processing(*conn_, "dead", 3600);
    const auto done = pipeline::claim_processing(*conn_, "dead", 3600);
    ASSERT_TRUE(held && spent && done);
    pipeline::complete_job(*conn_, done->id, "dead", "{}");
    // Uses up the attempts directly, instead of failing the job until the limit is reached.
    conn_->prepare("UPDATE jobs SET attempts = max_attempts WHERE id = ?")
        .bind_all(spent->id)
        .run();

    const auto r = pipeline::reclaim_leases(*conn_);
    // Of the four jobs, held goes back and spent fails. The completed one and the one never
    // claimed are in neither count.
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
    // This is the fourth job, which the dead worker never held, so this claim is its first
    // attempt.
    EXPECT_EQ(queued->attempts, 1);
    EXPECT_FALSE(pipeline::claim_processing(*conn_, "new", 120)) << "the spent job failed";
    EXPECT_EQ(count("SELECT count(*) FROM jobs WHERE id = ? AND state = 'failed'", spent->id), 1);
    EXPECT_EQ(count("SELECT count(*) FROM jobs WHERE id = ? AND state = 'complete'", done->id), 1);
}

}  // namespace

namespace {

// The wording alone is enough for a certain tender_letter guess, even under a file name such as
// scan2.pdf.
std::string tender_text() {
    std::string text;
    for (int i = 0; i < 5; ++i) text += "We write to tender the defense of this action.\n";
    return text;
}

}  // namespace

TEST_F(PipelineTest, ProcessingSaysWhyATypeWaitsForReviewAndLeavesAConfirmedTypeAlone) {
    struct Case {
        const char* filename;
        std::string text;
        std::optional<std::string> reason;
    };
    // Text of blanks and line breaks counts as no text, so just the name is left to go by. "Bill
    // of Particulars" points to a type, giving filename_only, while "scan0001" says nothing,
    // giving low_confidence.
    const Case cases[] = {
        {"Tender Letter.txt", tender_text(), std::nullopt},
        {"Note.txt", "A short note about the site visit.", "low_confidence"},
        {"Bill of Particulars.txt", " \n \n", "filename_only"},
        {"scan0001.txt", " \n", "low_confidence"},
    };
    for (const auto& c : cases) {
        const auto id = add_text_document(c.filename, c.text);
        ASSERT_TRUE(pipeline::process_document(*conn_, *files_, id)) << c.filename;
        EXPECT_EQ(text_of("SELECT review_reason FROM documents WHERE id = ?", id), c.reason)
            << c.filename;
        // The flag and the reason have to agree: a document waits exactly when it has a reason.
        EXPECT_EQ(count("SELECT needs_review FROM documents WHERE id = ?", id), c.reason ? 1 : 0)
            << c.filename;
    }

    // A person's type stands: it leaves the queue with who decided it, and a later run neither
    // puts it back nor changes the type.
    const auto id = add_text_document("Memo.txt", "Nothing a rule knows.");
    ASSERT_TRUE(pipeline::process_document(*conn_, *files_, id));
    // Without this the check that confirming takes the document out of the queue could pass on one
    // that was never in it.
    ASSERT_EQ(count("SELECT needs_review FROM documents WHERE id = ?", id), 1);
    documents::confirm_type(*conn_, id, "medical_record", 7);
    EXPECT_EQ(text_of("SELECT review_decision FROM documents WHERE id = ?", id), "corrected");
    EXPECT_EQ(count("SELECT reviewed_by FROM documents WHERE id = ?", id), 7);
    // The text is as vague as before, so a run that ignored the confirmation would flag the
    // document again.
    ASSERT_TRUE(pipeline::process_document(*conn_, *files_, id));
    EXPECT_EQ(count("SELECT needs_review FROM documents WHERE id = ?", id), 0);
    EXPECT_EQ(text_of("SELECT review_reason FROM documents WHERE id = ?", id), std::nullopt);
    EXPECT_EQ(documents::effective_type(*conn_, id), "medical_record");
}

TEST(ReviewReason, NamesTheWeakestPartOfAGuess) {
    const auto guess = [](const char* type, double confidence) {
        pipeline::TypeGuess g;
        g.document_type = type;
        g.confidence = confidence;
        return g;
    };
    struct Case {
        pipeline::TypeGuess guess;
        bool text_read;
        std::optional<double> ocr;
        std::optional<std::string> reason;
    };
    // Scan quality is looked at before confidence, so a guess of 0.3 on a 0.4 scan reads poor_ocr.
    // A scan of 0.6 passes. Confidence passes from 0.7 on, so 0.69 is low. A missing scan score is
    // no fault, and without any text a typed guess rests on the file name.
    const Case cases[] = {
        {guess("subcontract", 0.9), false, std::nullopt, "filename_only"},
        {guess("unclassified", 0), false, std::nullopt, "low_confidence"},
        {guess("subcontract", 0.9), true, 0.4, "poor_ocr"},
        {guess("subcontract", 0.3), true, 0.4, "poor_ocr"},
        {guess("subcontract", 0.9), true, 0.6, std::nullopt},
        {guess("subcontract", 0.9), true, std::nullopt, std::nullopt},
        {guess("subcontract", 0.69), true, 0.95, "low_confidence"},
        {guess("subcontract", 0.7), true, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pipeline::review_reason_for(c.guess, c.text_read, c.ocr), c.reason)
            << c.guess.document_type << " " << c.guess.confidence << " text " << c.text_read
            << " ocr " << c.ocr.value_or(-1);
    }
}

// The cleanup over documents whose stored state went out of date: a name-only guess that now
// has text, bad-scan marks on clean text with a certain and an uncertain type, a mark on text
// still poor, and a confirmed type among them.
TEST_F(PipelineTest, ReviewCleanupIsSingleFlightAndNeverTouchesAConfirmedType) {
    // Writes the outdated state straight into the row, since a normal run would not leave it so.
    // Each document starts as a complaint while its text says tender letter, so a new
    // classification shows as a changed type. An empty ocr is stored as NULL.
    const auto waiting = [&](const char* name, const std::string& text, const char* reason,
                             std::optional<double> ocr, double confidence) {
        const auto id = add_text_document(name, text);
        documents::save_text(*conn_, id, text);
        auto st = conn_->prepare(
            "UPDATE documents SET needs_review = 1, review_reason = ?, text_extracted = 1, "
            "ocr_confidence = ?, classification_confidence = ?, document_type = 'complaint', "
            "ai_doc_class = 'complaint' WHERE id = ?");
        st.bind_all(std::string(reason), ocr, confidence, id).run();
        return id;
    };
    const auto by_name = waiting("Tender Letter.pdf", tender_text(), "filename_only", {}, 0.5);
    const auto clean_certain = waiting("scan1.pdf", tender_text(), "poor_ocr", 0.9, 0.9);
    const auto clean_unsure = waiting("scan2.pdf", tender_text(), "poor_ocr", 0.9, 0.4);
    const auto still_poor = waiting("scan3.pdf", tender_text(), "poor_ocr", 0.3, 0.4);
    const auto confirmed = waiting("Tender.pdf", tender_text(), "filename_only", {}, 0.5);
    documents::confirm_type(*conn_, confirmed, "subcontract", 7);
    // Flagged again by a stale run: a confirmed type is still not the cleanup's to change.
    conn_->prepare("UPDATE documents SET needs_review = 1 WHERE id = ?").bind_all(confirmed).run();

    const http::Principal admin{7, "admin", std::nullopt, "reviewer@example.test"};
    const auto before = pipeline::preview_cleanup(*conn_, admin);
    // One document falls under each heading: by_name has text now, clean_certain has scan and type
    // both at 0.9, and clean_unsure has a good scan but a type at 0.4. The queue of 4 adds
    // still_poor and leaves out the confirmed one, although its flag is set.
    EXPECT_EQ(before.reclassify, 1);
    EXPECT_EQ(before.poor_ocr_clear_now, 1);
    EXPECT_EQ(before.poor_ocr_pending_reclassify, 1);
    EXPECT_EQ(before.review_queue, 4);

    const auto first = pipeline::start_cleanup(*conn_, admin);
    EXPECT_FALSE(first.already_running);
    EXPECT_EQ(first.queued, 3);
    // The first job has not run yet, so this call reports that job with its count of 3 and adds no
    // row.
    const auto second = pipeline::start_cleanup(*conn_, admin);
    EXPECT_TRUE(second.already_running);
    EXPECT_EQ(second.queued, 3);
    // The condition on id is there for the one parameter count binds; 0 lets all the jobs through.
    EXPECT_EQ(count("SELECT count(*) FROM jobs WHERE kind = 'review.cleanup' AND id > ?", 0), 1);

    // This claim takes jobs of any kind. No processing job was queued in this test, so it must be
    // the cleanup.
    const auto job = pipeline::claim_next_job(*conn_, "w", 120);
    ASSERT_TRUE(job);
    ASSERT_EQ(job->kind, pipeline::kReviewCleanupKind);
    // The worker name has to match the claim. The run marks its own job complete, which the next
    // line checks.
    pipeline::run_review_cleanup(*conn_, *job, "w");
    EXPECT_EQ(text_of("SELECT state FROM jobs WHERE id = ?", job->id), "complete");

    for (const auto id : {by_name, clean_certain, clean_unsure}) {
        EXPECT_EQ(count("SELECT needs_review FROM documents WHERE id = ?", id), 0) << id;
    }
    EXPECT_EQ(documents::effective_type(*conn_, by_name), "tender_letter");
    EXPECT_EQ(documents::effective_type(*conn_, clean_certain), "complaint")
        << "a certain type only loses its mark";
    EXPECT_EQ(documents::effective_type(*conn_, clean_unsure), "tender_letter");
    // A scan score of 0.3 is still poor, so the mark is still true and neither it nor the type
    // changes.
    EXPECT_EQ(count("SELECT needs_review FROM documents WHERE id = ?", still_poor), 1);
    EXPECT_EQ(documents::effective_type(*conn_, still_poor), "complaint");
    EXPECT_EQ(documents::effective_type(*conn_, confirmed), "subcontract");
    EXPECT_EQ(text_of("SELECT classification_method FROM documents WHERE id = ?", confirmed),
              "manual");

    const auto after = pipeline::preview_cleanup(*conn_, admin);
    EXPECT_EQ(after.reclassify + after.poor_ocr_clear_now + after.poor_ocr_pending_reclassify, 0);
    // still_poor is what remains in the queue.
    EXPECT_EQ(after.review_queue, 1);
    const auto third = pipeline::start_cleanup(*conn_, admin);
    EXPECT_FALSE(third.already_running) << "a finished cleanup lets the next one start";
    EXPECT_EQ(third.queued, 0);
}

namespace {

TEST_F(PipelineTest, WorkersClaimByPriorityThenAge) {
    conn_->exec(
        "INSERT INTO cases (id, case_caption, is_priority, created_at, updated_at) "
        "VALUES (2, 'Hot', 1, 't', 't')");
    using pipeline::JobPriority;
    std::vector<std::int64_t> batch;
    // The batch jobs go in first, so by age alone they would run before the upload and the hot
    // case.
    for (int i = 0; i < 30; ++i) {
        batch.push_back(add_text_document("Batch " + std::to_string(i) + ".txt", "batch"));
        pipeline::queue_processing(*conn_, 1, batch.back(), "{}", JobPriority::Batch);
    }
    const auto recovery = add_text_document("Recovery.txt", "recovery");
    pipeline::queue_processing(*conn_, 1, recovery, "{}", JobPriority::Recovery);
    const auto upload = add_text_document("Upload.txt", "upload");
    pipeline::queue_processing(*conn_, 1, upload, "{}", JobPriority::Upload);
    const auto hot = add_text_document("Hot.txt", "hot");
    // The helper files documents under case 1, so the row moves to case 2 before its job is queued
    // for that case.
    conn_->exec("UPDATE documents SET case_id = 2 WHERE filename = 'Hot.txt'");
    pipeline::queue_processing(*conn_, 2, hot, "{}", JobPriority::Batch);
    const auto hot_recovery = add_text_document("Hot recovery.txt", "hot recovery");
    conn_->exec("UPDATE documents SET case_id = 2 WHERE filename = 'Hot recovery.txt'");
    pipeline::queue_processing(*conn_, 2, hot_recovery, "{}", JobPriority::Recovery);

    // A batch job of the priority case goes ahead of an upload in an ordinary one, and the upload
    // passes thirty older batch jobs. Between the two recovery jobs age decides, so the hot case
    // gains nothing there.
    std::vector<std::int64_t> want = {hot, upload};
    want.insert(want.end(), batch.begin(), batch.end());
    want.push_back(recovery);
    want.push_back(hot_recovery);  // recovery waits behind everything, in a hot case too
    std::vector<std::int64_t> got;
    // The claimed jobs are never completed; their leases keep them out of later claims, so the
    // loop ends once each job has been handed out.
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
    // The earlier jobs are still leased, so the choice is between the two late ones, and the
    // upload wins although it was queued second.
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
            // The step goes to the job's row as it is reported, while the list keeps the whole
            // order; the row holds just the latest one.
            pipeline::set_job_progress(*conn_, job->id, step);
            steps.push_back(step);
        });
    ASSERT_TRUE(r);
    EXPECT_EQ(steps, (std::vector<std::string>{"text_extraction", "classification", "indexing"}));
    auto read = conn_->prepare("SELECT progress FROM jobs WHERE id = ?");
    read.bind(1, job->id);
    ASSERT_TRUE(read.step());
    EXPECT_EQ(read.get_text(0), "indexing");
    // Ends the SELECT, which has returned a row and would otherwise stay open across the writes
    // below.
    read.reset();

    pipeline::fail_attempt(*conn_, job->id, "w", false, "transient");
    ASSERT_TRUE(pipeline::claim_next_job(*conn_, "w", 120));
    // Asking for IS NULL gives a plain 1 or 0, so a cleared step is told apart from an old
    // "indexing" still in the row.
    auto again = conn_->prepare("SELECT progress IS NULL FROM jobs WHERE id = ?");
    again.bind(1, job->id);
    ASSERT_TRUE(again.step());
    EXPECT_EQ(again.get_int(0), 1) << "a new attempt starts without the old step";
}

}  // namespace
