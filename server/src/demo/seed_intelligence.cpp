/*
 * Assigns each case a plan by its place within its firm, then works the job queue in place for the
 * cases that must end up sealed. Their documents are processed first, then their briefings, then
 * the approvals and workflow runs. Held-back documents are inserted only after that, so they are
 * newer than the approved snapshots. The remaining planned cases just get a queued run.
 */
#include "demo/seed_intelligence.hpp"

#include <spdlog/spdlog.h>

#include <map>

#include "demo/seed_workflows.hpp"
#include "demo/store.hpp"
#include "intelligence/store.hpp"
#include "pipeline/jobs.hpp"
#include "pipeline/jobs_store.hpp"

namespace merid::server::demo {

std::vector<IntelligencePlan> intelligence_plans(const std::vector<content::CaseSpec>& cases) {
    std::map<int, int> seen;  // firm → cases so far
    std::vector<IntelligencePlan> out;
    for (const auto& c : cases) {
        // Counts from zero within the firm. Positions 0 to 5 give Never, Approved, StaleAfterSeal
        // and three Queued; position 6 is Never again, but 7 is Queued, because Approved is tied
        // to position 1 alone.
        const int k = seen[c.firm_index]++;
        out.push_back(k % 6 == 0   ? IntelligencePlan::Never
                      : k == 1     ? IntelligencePlan::Approved
                      : k % 6 == 2 ? IntelligencePlan::StaleAfterSeal
                                   : IntelligencePlan::Queued);
    }
    return out;
}

void seed_intelligence(app::Services& s, const std::vector<std::int64_t>& case_ids,
                       const std::vector<IntelligencePlan>& plans,
                       const std::vector<HeldBackDocument>& held_back, std::int64_t reviewer) {
    auto conn = s.db->lease();
    std::vector<std::int64_t> now_cases, queued_cases;
    for (std::size_t i = 0; i < case_ids.size(); ++i) {
        // Throws if there are fewer plans than case ids.
        const auto plan = plans.at(i);
        if (plan == IntelligencePlan::StaleAfterSeal || plan == IntelligencePlan::Approved) {
            now_cases.push_back(case_ids[i]);
        } else if (plan == IntelligencePlan::Queued) {
            queued_cases.push_back(case_ids[i]);
        }
    }
    pipeline::JobRunner runner(s, {1, 120});
    const auto run_cases = [&] {
        put_cases_first(*conn, now_cases);
        // Also stops when the runner finds no job to run, so jobs that stay open cannot keep the
        // loop going forever.
        while (open_jobs_of(*conn, now_cases) > 0) {
            if (!runner.run_one()) break;
        }
    };
    run_cases();  // their documents
    for (const auto id : now_cases) {
        intelligence::queue_case_run(*conn, intelligence::kCaseBriefKind, id, 0);
    }
    run_cases();  // their briefings and snapshots
    for (const auto id : now_cases) {
        const auto snapshots = intelligence::snapshots_of(*conn, id);
        // A case whose run left no snapshot is passed over, and the others are still approved.
        if (snapshots.empty()) continue;
        intelligence::review_snapshot(*conn, id, snapshots.front().id, "approved",
                                      "Reviewed against the file.", reviewer);
    }
    seed_workflow_runs(s, now_cases);
    for (const auto& h : held_back) {
        const auto id = store::insert_document(*conn, h.document);
        pipeline::queue_processing(*conn, h.document.case_id, id, "{}");
    }
    if (!held_back.empty()) seed_failed_workflow_run(s, held_back.front().document.case_id);
    // Queued last and at recovery priority, and not run here.
    for (const auto id : queued_cases) {
        intelligence::queue_case_run(*conn, intelligence::kCaseBriefKind, id,
                                     static_cast<int>(pipeline::JobPriority::Recovery));
    }
    spdlog::info("case intelligence: {} case(s) briefed and sealed, {} queued", now_cases.size(),
                 queued_cases.size());
}

}  // namespace merid::server::demo
