/*
 * Drafts workflow runs for a few cases and drives the job queue until each has ended. Every run is
 * started and then settled before the next begins, so they do not pile up. A separate entry point
 * starts one more run on a given case and also adjusts one attorney's stored preferences.
 */
#include "demo/seed_workflows.hpp"

#include <spdlog/spdlog.h>

#include <boost/json.hpp>

#include "auth/users_store.hpp"
#include "pipeline/jobs.hpp"
#include "prefs/store.hpp"
#include "workflows/catalogue.hpp"
#include "workflows/store.hpp"

namespace merid::server::demo {

namespace json = boost::json;

namespace {

constexpr std::int64_t kDay = 24 * 3600;
constexpr std::size_t kCases = 10;

// Runs jobs until the run has settled (its job claimed first: it has the higher priority).
void settle(pipeline::JobRunner& runner, store::Connection& c, const std::string& run_id) {
    // At most fifty jobs are run for one workflow run, so one that never settles cannot block the
    // seed. A missing run or an empty queue ends the wait too.
    for (int i = 0; i < 50; ++i) {
        const auto run = workflows::find_run(c, run_id);
        if (!run || run->status == "complete" || run->status == "failed") return;
        if (!runner.run_one()) return;
    }
}

}  // namespace

void seed_workflow_runs(app::Services& s, const std::vector<std::int64_t>& case_ids) {
    auto conn = s.db->lease();
    pipeline::JobRunner runner(s, {1, 120});
    const auto& templates = workflows::catalogue();
    int drafted = 0;
    for (std::size_t i = 0; i < case_ids.size() && i < kCases; ++i) {
        const auto counsel = workflows::counsel_of(*conn, case_ids[i]);
        // Runs are started in the lead attorney's name, so a case without one is skipped.
        if (!counsel.lead_user_id) continue;
        // Three templates per case, rotating through the catalogue, so every template is drafted
        // on several cases.
        for (std::size_t k = 0; k < 3; ++k) {
            // Case 0 takes templates 0, 1 and 2, case 1 takes 3, 4 and 5, and the remainder wraps
            // round at the catalogue's end.
            const auto& t = templates[(i * 3 + k) % templates.size()];
            // Start times are set in the past: the first case's runs 12 days back, the tenth's 3
            // days back, with an hour between runs of the same case.
            const auto at = store::iso_from_now(-static_cast<std::int64_t>(12 - i) * kDay +
                                                static_cast<std::int64_t>(k) * 3600);
            // Drafted by the local drafter alone, as the seed's case runs are.
            const auto started = workflows::start_run(*conn, t.id, case_ids[i], counsel.lead_name,
                                                      counsel.lead_user_id, std::nullopt, at);
            settle(runner, *conn, started.run.run_id);
            ++drafted;
        }
    }
    spdlog::info("workflow runs: {} draft(s) on {} case(s)", drafted,
                 std::min(case_ids.size(), kCases));
}

// The preferences are updated even when the case has no lead attorney and no run is started.
void seed_failed_workflow_run(app::Services& s, std::int64_t case_id) {
    auto conn = s.db->lease();
    pipeline::JobRunner runner(s, {1, 120});
    const auto counsel = workflows::counsel_of(*conn, case_id);
    if (counsel.lead_user_id) {
        const auto started =
            workflows::start_run(*conn, "initial_carrier_report", case_id, counsel.lead_name,
                                 counsel.lead_user_id, std::nullopt, store::iso_from_now(-kDay));
        settle(runner, *conn, started.run.run_id);
    }
    // Discovery collapsed in one attorney's Modules tab, the rest of their preferences kept.
    if (const auto user = auth::find_user_by_email(*conn, "marcus.reyes@whitcombe.example")) {
        json::object prefs;
        // Missing, unreadable or non-object preferences leave the empty object, so the write below
        // still stores a valid one.
        if (const auto text = prefs::read_prefs(*conn, user->id)) {
            boost::system::error_code ec;
            auto v = json::parse(*text, ec);
            if (!ec && v.is_object()) prefs = std::move(v.as_object());
        }
        // Replaces the whole "case_modules" entry; the other keys read above are written back
        // unchanged.
        prefs["case_modules"] = json::object{{"collapsed", json::object{{"discovery", true}}},
                                             {"hidden", json::object{}}};
        prefs::write_prefs(*conn, user->id, json::serialize(prefs));
    }
}

}  // namespace merid::server::demo
