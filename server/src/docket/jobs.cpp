/*
 * Runs claimed docket jobs and keeps the daily schedule going. run_docket_job() dispatches by kind
 * and catches what the work throws; after the last attempt it also marks the refresh or
 * acquisition behind the job as failed. The schedule job queues a refresh for each case with an
 * index number and then defers itself to the next day, and ensure_daily_refresh() starts it when
 * none is open.
 */
#include "docket/jobs.hpp"

#include <spdlog/spdlog.h>

#include <chrono>
#include <ctime>

#include "docket/acquire.hpp"
#include "docket/store.hpp"
#include "docket/sync.hpp"
#include "pipeline/job_payload.hpp"

namespace merid::server::docket {

namespace {

// Seconds from now to the next `hour`:00 UTC.
int seconds_until_hour(int hour) {
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    // At 14:30:15 with hour 3 this gives -39600 - 1800 - 15 = -41415, and adding a day makes 44985
    // seconds. Exactly on the hour the 0 becomes a full day, so a deferred job does not come due
    // again at once.
    int wait = (hour - tm.tm_hour) * 3600 - tm.tm_min * 60 - tm.tm_sec;
    if (wait <= 0) wait += 24 * 3600;
    return wait;
}

void run_schedule(app::Services& s, store::Connection& c, const pipeline::ClaimedJob& job,
                  const std::string& owner) {
    int queued = 0;
    for (const auto& ref : cases_with_index(c)) {
        queue_refresh(c, ref, 3);
        ++queued;
    }
    spdlog::info("daily docket sync: {} case(s) queued", queued);
    // A negative hour turns the daily sync off. The cases queued above still get their refresh,
    // but the schedule ends here.
    if (s.config.docket_refresh_hour < 0) {
        pipeline::complete_job(c, job.id, owner, "{}");
        return;
    }
    pipeline::defer_job(c, job.id, owner, seconds_until_hour(s.config.docket_refresh_hour),
                        job.payload);
}

}  // namespace

bool is_docket_job(const std::string& kind) {
    return kind == kRefreshKind || kind == kAcquireKind || kind == kScheduleKind;
}

void run_docket_job(app::Services& s, store::Connection& c, const pipeline::ClaimedJob& job,
                    const std::string& owner) {
    try {
        if (job.kind == kRefreshKind) return run_refresh(s, c, job, owner);
        if (job.kind == kAcquireKind) return run_acquisition(s, c, job, owner);
        // Any other kind lands here, so callers must have checked is_docket_job() first.
        run_schedule(s, c, job, owner);
    } catch (const std::exception& e) {
        // An unexpected failure: the attempt ends, and the last one ends the work it stood for.
        spdlog::error("docket job {} ({}) attempt {} failed: {}", job.id, job.kind, job.attempts,
                      e.what());
        const bool final = job.attempts >= job.max_attempts;
        pipeline::fail_attempt(c, job.id, owner, final, e.what());
        if (!final) return;
        const std::string why = "The docket work failed on this service; try again.";
        // A refresh job without a case id has no case state to mark.
        if (job.kind == kRefreshKind && job.case_id) {
            set_refresh_state(c, *job.case_id, "failed", std::nullopt, why);
        }
        if (job.kind == kAcquireKind) {
            const auto payload = pipeline::payload_object(job.payload);
            end_acquisition(c, pipeline::payload_int(payload, "acquisition_id", 0), "failed", why);
        }
    }
}

void ensure_daily_refresh(app::Services& s) {
    if (s.config.docket_refresh_hour < 0) return;
    auto conn = s.db->lease();
    // Repeated calls do not stack up schedules, since an open one ends the call here.
    if (job_open(*conn, kScheduleKind)) return;
    queue_job(*conn, kScheduleKind, std::nullopt, "{}", 4,
              seconds_until_hour(s.config.docket_refresh_hour));
}

}  // namespace merid::server::docket
