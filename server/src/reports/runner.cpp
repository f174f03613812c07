/*
 * Checks a caller's filters and carries out a report run from start to stored record.
 * `parse_filters` turns loose JSON into a `Filters` whose members can be relied on, and
 * `run_report` hands that to the builder chosen by template id. The builder fills rows, charts and
 * its own warnings into the run, which is then assessed, written as JSON and recorded with a hash
 * of that JSON. The order of these steps matters, because each one reads what the one before it
 * settled.
 */
#include "reports/runner.hpp"

#include <map>

#include "cases/corrections.hpp"
#include "reports/builders.hpp"
#include "reports/catalogue.hpp"
#include "reports/store.hpp"
#include "util/crypto.hpp"
#include "util/ny_county.hpp"

namespace merid::server::reports {

namespace json = boost::json;

namespace {

Error invalid(std::string detail) {
    return {Errc::Invalid, std::move(detail)};
}

}  // namespace

// Stops at the first bad entry, and an empty object yields a `Filters` with nothing set. A key
// that isn't recognised is an error rather than ignored, so a misspelt filter can't quietly widen
// a run.
Result<Filters> parse_filters(const ReportTemplate& t, const json::object& filters) {
    Filters f;
    for (const auto& [key, value] : filters) {
        if (key == "county") {
            const auto* text = value.if_string();
            const auto county = text ? util::canonical_ny_county(*text) : std::nullopt;
            if (!county) return invalid("`county` must name a New York county.");
            f.county = *county;
        } else if (key == "case_stage") {
            const auto* text = value.if_string();
            if (!text || !cases::is_case_stage(std::string(*text))) {
                return invalid("`case_stage` must be one of the case stages.");
            }
            // For a template that doesn't take it, `window_days` falls through to the unknown
            // filter error, whatever its value.
            f.case_stage = std::string(*text);
        } else if (key == "window_days" && t.takes_window_days) {
            const bool whole = value.is_int64() || value.is_uint64();
            // An unsigned value leaves `days` at 0 and so fails the range test below; 30.5 is a
            // double and fails `whole`. Both 1 and 365 are accepted.
            const auto days = value.is_int64() ? value.as_int64() : 0;
            if (!whole || days < 1 || days > 365) {
                return invalid("`window_days` must be a whole number from 1 to 365.");
            }
            f.window_days = days;
        } else {
            return invalid("Unknown filter `" + std::string(key) + "` for this report.");
        }
    }
    return f;
}

Result<RunOutcome> run_report(store::Connection& c, const http::Principal& who,
                              const ReportTemplate& t, const Filters& f) {
    void (*build)(store::Connection&, const http::Principal&, const Filters&, ReportRun&) = nullptr;
    if (t.runnable && t.id == kCasesByStage) build = build_cases_by_stage;
    if (t.runnable && t.id == kDocumentsAwaitingReview) build = build_documents_awaiting_review;
    using Builder = decltype(build);
    static const std::map<std::string, Builder, std::less<>> kIntelligence = {
        {std::string(kAppearances), build_appearances},
        {"cases_without_current_briefing", build_cases_without_current_briefing},
        {"hot_cases", build_hot_cases},
        {"exposure_by_labor_law_section", build_exposure_by_section},
        {"coverage_and_tender_status", build_coverage_and_tender},
        {"action_items_due_30_days", build_action_items_due}};
    // `build` stays null for a template that isn't runnable or whose id has no builder, and the
    // test below then returns an error before anything is read or recorded.
    if (const auto it = kIntelligence.find(t.id); t.runnable && it != kIntelligence.end()) {
        build = it->second;
    }
    if (!build) {
        return Error{Errc::Unavailable, "This report has no data builder yet: " + t.source_summary};
    }

    RunOutcome out;
    auto& run = out.run;
    run.run_id = util::uuid_v4();
    run.template_id = t.id;
    run.generated_at = store::now_iso();
    run.generated_by = person_name(c, who.user_id);
    run.filters = f;
    // The rows, the charts and the audit entry share one transaction, so they see one store.
    store::Transaction tx(c);
    build(c, who, f, run);
    // What the builder found missing beyond empty cells (a case not yet evaluated, a date
    // already past) also makes the run partial.
    const auto found = std::move(run.warnings);
    // This resets the status and clears the warnings, which is why the builder's were moved out
    // first and are added back after it. With no gaps and one builder warning, the status goes to
    // complete here and to partial below; gap warnings come first in the list.
    assess_gaps(t, run);
    for (const auto& w : found) run.warnings.push_back(w);
    if (!found.empty()) run.status = "partial";
    // Status and warnings must be final by now: the text holds them, and the hash recorded next is
    // taken over these same bytes.
    out.body = run_json(run);
    record_run(c, {run.run_id, t.id, who.user_id, json::serialize(filters_json(f)), run.status,
                   static_cast<std::int64_t>(run.rows.size()), util::sha256_hex(out.body),
                   run.generated_at});
    tx.commit();
    return out;
}

}  // namespace merid::server::reports
