#pragma once
// The durable housekeeping of case submissions: one job that purges drafts untouched for 7
// days and the stored files of submissions rejected 30 days ago, then waits for its next round.

#include <string>

#include "app/services.hpp"
#include "pipeline/jobs_store.hpp"

namespace merid::server::submissions {

inline constexpr const char* kHousekeepingKind = "submissions.housekeeping";
inline constexpr int kDraftDays = 7;
inline constexpr int kRejectedFileDays = 30;
// Between two rounds.
inline constexpr int kHousekeepingEverySeconds = 6 * 3600;

struct HousekeepingReport {
    int drafts_purged_bytes = 0;    // stored files removed for purged drafts
    int rejected_purged_bytes = 0;  // stored files removed for old rejections
};

// Queues the housekeeping job unless one is queued or running already.
void schedule_housekeeping(store::Connection& c);

// One round against the given cut-off times (ISO 8601): purges, and removes the stored files
// nothing else refers to.
HousekeepingReport purge_submissions(app::Services& s, store::Connection& c,
                                     const std::string& drafts_before,
                                     const std::string& rejected_before);

// Runs a claimed housekeeping job: one round, then the job waits for the next.
void run_housekeeping(app::Services& s, store::Connection& c, const pipeline::ClaimedJob& job,
                      const std::string& owner);

}  // namespace merid::server::submissions
