/*
 * Carries an intake run through its three queued steps. The list step stores the folder's files
 * and queues the file step, which settles pending files in short turns and queues the finish step
 * once none is left; that one waits for the documents to be processed and marks the run completed.
 * Each claim ends with its job completed, queued again, deferred or failed. Moving on to the next
 * step and completing the current job share one transaction, so a run is not left without a job or
 * given two.
 */
#include "pipeline/intake/run_jobs.hpp"

#include <spdlog/spdlog.h>

#include <boost/json.hpp>
#include <chrono>

#include "intelligence/store.hpp"
#include "messages/store.hpp"
#include "pipeline/intake/file_step.hpp"
#include "pipeline/intake/source.hpp"
#include "pipeline/intake/store.hpp"
#include "pipeline/job_payload.hpp"

namespace merid::server::pipeline::intake {

namespace {

constexpr int kListAttempts = 3;
constexpr int kWaitSeconds = 1;
// How long one claim of the file step settles files before it is queued again.
constexpr int kClaimMillis = 250;

// Doubles with each attempt: 4, 8, 16 and 32 seconds for attempts 1 to 4, then 60 from the fifth
// on, where 2 << 5 = 64 is capped. The inner limit keeps the shift small however high the count
// goes.
int backoff_seconds(std::int64_t attempt) {
    return static_cast<int>(std::min<std::int64_t>(60, 2LL << std::min<std::int64_t>(attempt, 5)));
}

// Run and job fail in one transaction, so the run cannot stay RUNNING after its job has given up.
void fail_run(store::Connection& c, const ClaimedJob& job, const std::string& owner,
              std::int64_t run_id, const std::string& why) {
    store::Transaction tx(c);
    finish_run(c, run_id, "FAILED", why);
    fail_attempt(c, job.id, owner, true, why);
    tx.commit();
}

void run_list(app::Services& s, store::Connection& c, const ClaimedJob& job,
              const std::string& owner, const RunRecord& run) {
    auto source = open_source(s.config, run.source);
    Result<std::vector<SourceFile>> files =
        source ? (*source)->list(run.folder_ref) : Result<std::vector<SourceFile>>(source.error());
    if (!files) {
        // An Invalid error will not pass with time and ends the run at once. Other errors wait 4
        // and then 8 seconds after attempts 1 and 2, and end the run at attempt 3.
        const bool lasting = files.error().code == Errc::Invalid;
        if (lasting || job.attempts >= kListAttempts) {
            fail_run(c, job, owner, run.id, files.error().detail);
        } else {
            retry_step_later(c, job.id, owner, backoff_seconds(job.attempts), files.error().detail);
        }
        return;
    }
    // The files are stored before the file step is queued; claimed without them, that step would
    // find nothing pending and go straight to the finish.
    add_files(c, run.id, *files);
    store::Transaction tx(c);
    queue_step(c, kFileKind, run.id, run.case_id);
    complete_job(c, job.id, owner, "{\"files\":" + std::to_string(files->size()) + "}");
    tx.commit();
}

void run_file(app::Services& s, store::Connection& c, const ClaimedJob& job,
              const std::string& owner, const RunRecord& run) {
    // Files are settled one by one, each in its own transaction, for a short while per claim;
    // then the step is queued again, so its lease and the queue's order are kept fresh.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kClaimMillis);
    // The time is checked after a file, so each claim tries at least one. With files of 100 ms
    // each, a claim settles three: the checks at 100 and 200 ms pass and the one at 300 ms ends
    // it.
    do {
        const auto next = next_pending_file(c, run.id);
        if (!next) {
            store::Transaction tx(c);
            queue_step(c, kFinishKind, run.id, run.case_id);
            complete_job(c, job.id, owner, "{}");
            tx.commit();
            return;
        }
        const auto outcome = settle_one_file(s, c, run, *next);
        // Failed credentials would stop every other file too, so this counts against the job's
        // attempts and can end the run, whereas the retry below takes its delay from the file's
        // own attempts.
        if (outcome.credentials_failed) {
            if (job.attempts >= kListAttempts) {
                fail_run(c, job, owner, run.id, outcome.error);
            } else {
                retry_step_later(c, job.id, owner, backoff_seconds(job.attempts), outcome.error);
            }
            return;
        }
        if (outcome.retry) {
            // A passing trouble with this one file: another try later.
            retry_step_later(c, job.id, owner, backoff_seconds(next->attempts), outcome.error);
            return;
        }
    } while (std::chrono::steady_clock::now() < until);
    clear_skeleton_when_complete(c, run.case_id);
    requeue_step_now(c, job.id, owner);
}

void run_finish(store::Connection& c, const ClaimedJob& job, const std::string& owner,
                const RunRecord& run) {
    clear_skeleton_when_complete(c, run.case_id);
    // Polls by deferring the same job with its payload unchanged, about once a second, until no
    // document of the run is being processed.
    if (run_documents_processing(c, run.id) > 0) {
        defer_job(c, job.id, owner, kWaitSeconds, job.payload);
        return;
    }
    store::Transaction tx(c);
    finish_run(c, run.id, "COMPLETED", std::nullopt);
    const auto& n = run.counts;
    // at() throws on a missing state, so the counts must hold all five read here, zeros included.
    const auto label = "Intake from " +
                       std::string(run.source == kGoogleDrive ? "Google Drive" : "server folder") +
                       " “" + run.folder_ref + "”: " + std::to_string(n.at("filed")) + " filed, " +
                       std::to_string(n.at("held")) + " held for review, " +
                       std::to_string(n.at("duplicate")) + " already on file, " +
                       std::to_string(n.at("skipped") + n.at("failed")) + " not taken";
    messages::record_event(c, run.case_id, "intake_completed", run.workflow_id, label,
                           run.started_by);
    complete_job(c, job.id, owner, "{}");
    tx.commit();
    // Comes after the commit, so a briefing is asked for only once the run is recorded as
    // completed.
    if (run.with_briefing) hand_off_briefing(c, run);
}

}  // namespace

bool is_intake_kind(const std::string& kind) {
    return kind == kListKind || kind == kFileKind || kind == kFinishKind;
}

void hand_off_briefing(store::Connection& c, const RunRecord& run) {
    const auto queued = intelligence::queue_case_run(c, intelligence::kCaseBriefKind, run.case_id,
                                                     static_cast<int>(JobPriority::Batch),
                                                     run.started_by.value_or(0));
    spdlog::info("intake run {} completed: briefing {} of case {} {}", run.id,
                 queued.run.workflow_id, run.case_id, queued.created ? "queued" : "already queued");
}

// A kind that is neither list nor file is run as the finish step, so callers should pass only
// kinds that is_intake_kind accepts.
void run_intake_job(app::Services& s, store::Connection& c, const ClaimedJob& job,
                    const std::string& owner) {
    const auto payload = payload_object(job.payload);
    const auto run = find_run_by_id(c, payload_int(payload, "run_id", 0), job.kind == kFinishKind);
    // A step left over from a run that has ended is completed without doing its work.
    if (!run || run->status != "RUNNING") {
        complete_job(c, job.id, owner, "{\"ended\":true}");
        return;
    }
    try {
        if (job.kind == kListKind) {
            run_list(s, c, job, owner, *run);
        } else if (job.kind == kFileKind) {
            run_file(s, c, job, owner, *run);
        } else {
            run_finish(c, job, owner, *run);
        }
    } catch (const std::exception& e) {
        spdlog::warn("intake job {} ({}) attempt {} failed: {}", job.id, job.kind, job.attempts,
                     e.what());
        const bool final = job.attempts >= job.max_attempts;
        if (final && job.kind != kFileKind) {
            fail_run(c, job, owner, run->id, e.what());
        } else if (final) {
            // A file step that keeps failing fails its file, and the run goes on.
            if (const auto f = next_pending_file(c, run->id)) {
                // The file is found by asking for the next pending one again. If none is pending,
                // nothing is marked, and the requeued step moves on to the finish.
                settle_file(c, f->id, "failed", std::string("Could not be taken in: ") + e.what());
            }
            requeue_step_now(c, job.id, owner);
        } else {
            retry_step_later(c, job.id, owner, backoff_seconds(job.attempts), e.what());
        }
    }
}

}  // namespace merid::server::pipeline::intake
