/*
 * Removes stored files left behind by stale drafts and old rejections, in rounds driven by one
 * queued job. run_housekeeping does a round through purge_submissions, then defers the same job to
 * the next. Records are purged first and files second, since stored bytes are shared by hash and
 * may go only when no record refers to them.
 */
#include "submissions/housekeeping.hpp"

#include <spdlog/spdlog.h>

#include <filesystem>

#include "pipeline/recovery_store.hpp"
#include "submissions/store.hpp"

namespace merid::server::submissions {

namespace {

constexpr std::int64_t kDay = 24 * 3600;

int remove_unreferenced(app::Services& s, store::Connection& c,
                        const std::vector<std::string>& shas) {
    int removed = 0;
    for (const auto& sha : shas) {
        if (bytes_referenced(c, sha)) continue;
        std::error_code ec;
        // remove returns false for a file that is already gone or cannot be deleted, so the count
        // covers real deletions.
        if (std::filesystem::remove(s.documents->path_of(sha), ec)) ++removed;
    }
    return removed;
}

}  // namespace

void schedule_housekeeping(store::Connection& c) {
    if (!pipeline::open_jobs(c, kHousekeepingKind).empty()) return;
    pipeline::queue_job(c, kHousekeepingKind, std::nullopt, "{}");
}

HousekeepingReport purge_submissions(app::Services& s, store::Connection& c,
                                     const std::string& drafts_before,
                                     const std::string& rejected_before) {
    HousekeepingReport r;
    r.drafts_purged_bytes = remove_unreferenced(s, c, purge_stale_drafts(c, drafts_before));
    r.rejected_purged_bytes = remove_unreferenced(s, c, purge_rejected_files(c, rejected_before));
    return r;
}

void run_housekeeping(app::Services& s, store::Connection& c, const pipeline::ClaimedJob& job,
                      const std::string& owner) {
    // Failures are caught and logged so that the deferral below is still reached; otherwise one
    // bad round would keep the job from being put back for the next.
    try {
        // Negative offsets put the cut-offs in the past: 7 days is -604,800 seconds.
        const auto r = purge_submissions(s, c, store::iso_from_now(-kDraftDays * kDay),
                                         store::iso_from_now(-kRejectedFileDays * kDay));
        if (r.drafts_purged_bytes + r.rejected_purged_bytes > 0) {
            spdlog::info("submission housekeeping removed {} stored file(s)",
                         r.drafts_purged_bytes + r.rejected_purged_bytes);
        }
    } catch (const std::exception& e) {
        spdlog::warn("submission housekeeping: {}", e.what());
    }
    pipeline::defer_job(c, job.id, owner, kHousekeepingEverySeconds, "{}");
}

}  // namespace merid::server::submissions
