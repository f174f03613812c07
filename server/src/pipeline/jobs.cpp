/*
 * Runs queued jobs on a pool of worker threads. Each worker claims one job under a time-limited
 * lease, hands it to the handler for its kind, and goes on until nothing can be claimed, then
 * sleeps until woken or a short timeout passes. Document processing is handled here in full,
 * including its result, retries and final failure, while other kinds are passed to their own
 * modules. Long jobs have their lease renewed from a side thread. A separate function takes back
 * jobs that a stopped service left leased.
 */
#include "pipeline/jobs.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <boost/json.hpp>
#include <chrono>
#include <filesystem>
#include <optional>

#include "docket/jobs.hpp"
#include "documents/store.hpp"
#include "exhibits/export_job.hpp"
#include "exhibits/store.hpp"
#include "intelligence/run.hpp"
#include "intelligence/store.hpp"
#include "pipeline/intake/run_jobs.hpp"
#include "pipeline/jobs_store.hpp"
#include "pipeline/process.hpp"
#include "pipeline/recovery_jobs.hpp"
#include "pipeline/recovery_store.hpp"
#include "pipeline/review.hpp"
#include "pipeline/upload_store.hpp"
#include "submissions/housekeeping.hpp"
#include "submissions/store.hpp"
#include "util/crypto.hpp"
#include "workflows/job.hpp"

namespace merid::server::pipeline {

namespace json = boost::json;

void reclaim_interrupted_jobs(app::Services& services) {
    auto conn = services.db->lease();
    const auto r = reclaim_leases(*conn);
    // These jobs have no attempts left, so their documents are marked failed here; no later run
    // would do it.
    for (const auto document_id : r.failed_documents) {
        documents::mark_processing_failed(
            *conn, document_id, "Processing failed: the service stopped during every attempt.");
    }
    if (r.requeued > 0) spdlog::info("resuming {} job(s) a stopped service held", r.requeued);
    if (const auto n = intelligence::reset_outdated_intelligence(*conn); n > 0) {
        spdlog::info("{} document(s) were read by earlier fact rules and wait for a case run", n);
    }
    if (r.failed > 0) {
        spdlog::warn("{} job(s) failed for good: the service stopped during every attempt",
                     r.failed);
    }
}

// The random token tells this runner's leases from those of another process or an earlier start.
// All its threads share the one owner name.
JobRunner::JobRunner(app::Services& services, RunnerOptions options)
    : services_(services), options_(options), owner_("worker-" + util::random_token(8)) {}

JobRunner::~JobRunner() {
    stop();
}

// A stopped runner cannot be started again: stopping_ stays set, so new threads would leave their
// loop at once.
void JobRunner::start() {
    for (int i = 0; i < options_.workers; ++i) threads_.emplace_back([this] { loop(); });
}

// Waits for jobs in progress to finish, since a loop looks at stopping_ only between jobs. Calling
// it again does nothing more, as the thread list is then empty.
void JobRunner::stop() {
    stopping_ = true;
    cv_.notify_all();
    for (auto& t : threads_) {
        if (t.joinable()) t.join();
    }
    threads_.clear();
}

void JobRunner::wake() {
    {
        // The flag is set under the mutex so that a worker about to sleep cannot miss it between
        // its check and its wait.
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    cv_.notify_all();
}

// Works through the queue on the caller's thread and returns how many jobs were claimed, failed
// ones included. Unlike in loop, an exception from run_one reaches the caller.
int JobRunner::drain() {
    int n = 0;
    while (run_one()) ++n;
    return n;
}

void JobRunner::loop() {
    while (!stopping_) {
        bool worked = false;
        // An exception leaving a thread would end the process. Here it is logged and worked stays
        // false, so the worker pauses before trying again instead of spinning on a lasting error.
        try {
            worked = run_one();
        } catch (const std::exception& e) {
            spdlog::error("job runner: {}", e.what());
        }
        if (!worked) {
            std::unique_lock lock(mutex_);
            // The timeout makes the queue polled twice a second, which picks up jobs that come due
            // without a wake call.
            cv_.wait_for(lock, std::chrono::milliseconds(500),
                         [this] { return stopping_.load() || woken_; });
            // The first worker to get here clears the flag for all, so one wake may rouse only one
            // of them; the others look again at their timeout.
            woken_ = false;
        }
    }
}

namespace {

// A retry asks for OCR of every page (its payload's `force_ocr`); a payload that does not parse
// asks for nothing.
bool forces_ocr(const std::string& payload) {
    boost::system::error_code ec;
    const auto v = json::parse(payload, ec);
    if (ec || !v.is_object()) return false;
    const auto* flag = v.as_object().if_contains("force_ocr");
    // Only a JSON true counts; the string "true" or the number 1 does not.
    return flag && flag->is_bool() && flag->as_bool();
}

// Renews a job's lease on its own connection while the job works, every third of the lease, so a
// long run (OCR of a thick scan) is never taken for abandoned and run twice.
class LeaseKeeper {
public:
    LeaseKeeper(const std::filesystem::path& db, std::int64_t job_id, std::string owner,
                int lease_seconds)
        : thread_([this, db, job_id, owner = std::move(owner), lease_seconds] {
              // A lease of 60 seconds is renewed every 20,000 ms. The floor of one second gives
              // 333 ms, so a zero lease cannot make the thread spin.
              const auto every = std::chrono::milliseconds(std::max(1, lease_seconds) * 1000 / 3);
              std::unique_lock lock(mutex_);
              std::optional<store::Connection> conn;
              // Returns false on a timeout, which means it is time to renew, and true once the
              // destructor has set done_.
              while (!cv_.wait_for(lock, every, [this] { return done_; })) {
                  try {
                      // Opened at the first renewal, so a job shorter than a third of its lease
                      // needs no second connection. Being inside the try, a failed open is logged
                      // and tried again at the next turn.
                      if (!conn) conn.emplace(db);
                      if (!renew_lease(*conn, job_id, owner, lease_seconds)) return;
                  } catch (const std::exception& e) {
                      spdlog::warn("job {}: lease renewal failed: {}", job_id, e.what());
                  }
              }
          }) {}
    ~LeaseKeeper() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        cv_.notify_all();
        // Waits for a renewal in progress, so no renewal by this keeper can follow its
        // destruction.
        thread_.join();
    }
    // The thread holds a pointer to this object, so it must not be copied.
    LeaseKeeper(const LeaseKeeper&) = delete;
    LeaseKeeper& operator=(const LeaseKeeper&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    // Must stay the last member: the thread starts during construction and uses the mutex,
    // condition variable and flag declared above it.
    std::thread thread_;
};

}  // namespace

// Returns true once a job was claimed, whether it succeeded or failed, and false only when there
// was none to claim. The other kinds are tested first; their handlers' exceptions are not caught
// here and go to the caller.
bool JobRunner::run_one() {
    auto conn = services_.db->lease();
    const auto job = claim_next_job(*conn, owner_, options_.lease_seconds);
    if (!job) return false;
    if (job->kind == exhibits::kExportKind) {
        exhibits::run_export_job(services_, *conn, *job, owner_, options_.lease_seconds,
                                 exhibits::system_clock());
        return true;
    }
    if (docket::is_docket_job(job->kind)) {
        const LeaseKeeper keeper(services_.db->file(), job->id, owner_, options_.lease_seconds);
        docket::run_docket_job(services_, *conn, *job, owner_);
        return true;
    }
    if (job->kind == kReviewCleanupKind) {
        run_review_cleanup(*conn, *job, owner_);
        return true;
    }
    if (job->kind == intelligence::kCaseExtractKind || job->kind == intelligence::kCaseBriefKind) {
        intelligence::run_case_job(services_, *conn, *job, owner_, options_.lease_seconds);
        return true;
    }
    if (intake::is_intake_kind(job->kind)) {
        const LeaseKeeper keeper(services_.db->file(), job->id, owner_, options_.lease_seconds);
        intake::run_intake_job(services_, *conn, *job, owner_);
        return true;
    }
    if (job->kind == workflows::kRunKind) {
        const LeaseKeeper keeper(services_.db->file(), job->id, owner_, options_.lease_seconds);
        workflows::run_workflow_job(services_, *conn, *job, owner_, options_.lease_seconds);
        return true;
    }
    if (job->kind == submissions::kHousekeepingKind) {
        submissions::run_housekeeping(services_, *conn, *job, owner_);
        return true;
    }
    // Any kind not matched above ends up with the recovery handler, so a new kind needs its own
    // branch before this one.
    if (job->kind != kProcessKind) {
        run_recovery_job(*conn, *job, owner_);
        return true;
    }
    const auto started = std::chrono::steady_clock::now();
    std::optional<std::string> failure;
    bool permanent = false;
    try {
        // Lives only as long as the try block: renewal goes on while the result is stored, and has
        // ended before a failure is recorded below.
        const LeaseKeeper keeper(services_.db->file(), job->id, owner_, options_.lease_seconds);
        const auto r = process_document(
            *conn, *services_.documents, job->document_id, forces_ocr(job->payload),
            [&](const std::string& step) { set_job_progress(*conn, job->id, step); });
        if (r) {
            json::object result;
            result["pages"] = r->pages;
            result["passages"] = r->passages;
            result["document_type"] = r->document_type;
            result["confidence"] = r->confidence;
            result["outcome"] = r->outcome;
            if (!r->reason.empty()) result["reason"] = r->reason;
            result["attachments_filed"] = r->attachments_filed;
            result["millis"] = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - started)
                                   .count();
            complete_job(*conn, job->id, owner_, json::serialize(result));
            // No error is passed, which tells a success from the call after a final failure.
            settle_supersession(*conn, job->document_id, std::nullopt);
            submissions::end_skeleton_after(*conn, job->document_id);
        } else {
            failure = r.error().detail;
            // A file that cannot be read, or a document that is gone, fails the same way every
            // time: no retries.
            permanent = r.error().code == Errc::Invalid || r.error().code == Errc::NotFound;
        }
    } catch (const std::exception& e) {
        // A thrown error leaves permanent false, so the job is tried again while attempts remain.
        failure = e.what();
    }
    if (failure) {
        // With max_attempts 3, a failure at attempts 2 leaves room for another try and one at 3 is
        // final. A permanent error is final at the first attempt.
        const bool final = permanent || job->attempts >= job->max_attempts;
        spdlog::warn("job {} (document {}) attempt {} failed: {}", job->id, job->document_id,
                     job->attempts, *failure);
        fail_attempt(*conn, job->id, owner_, final, *failure);
        // Until the failure is final the document is left unmarked, because a later attempt may
        // still succeed.
        if (final && job->document_id > 0) {
            // A permanent failure was recorded on the document by processing itself.
            if (!permanent) {
                documents::mark_processing_failed(*conn, job->document_id,
                                                  "Processing failed: " + *failure);
            }
            // An updated version that failed for good leaves its predecessor operative.
            settle_supersession(*conn, job->document_id, "Processing failed: " + *failure);
        }
    }
    // A failed job also counts as work, so the loop claims the next one without sleeping.
    return true;
}

}  // namespace merid::server::pipeline
