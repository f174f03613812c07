#pragma once
// The data builders of the runnable reports. Each fills a run's rows and charts from the store,
// limited to what `who` may see; the runner adds identity, status and the audit entry.

#include "http/message.hpp"
#include "reports/report.hpp"
#include "store/database.hpp"

namespace merid::server::reports {

// Classifier confidence below which an unconfirmed type is listed for review.
inline constexpr double kUnsureTypeBelow = 0.6;

void build_cases_by_stage(store::Connection& c, const http::Principal& who, const Filters& f,
                          ReportRun& run);

void build_documents_awaiting_review(store::Connection& c, const http::Principal& who,
                                     const Filters& f, ReportRun& run);

// The reports that read case intelligence (facts, analysis, briefings, snapshots, action items).
void build_appearances(store::Connection& c, const http::Principal& who, const Filters& f,
                       ReportRun& run);
void build_cases_without_current_briefing(store::Connection& c, const http::Principal& who,
                                          const Filters& f, ReportRun& run);
void build_hot_cases(store::Connection& c, const http::Principal& who, const Filters& f,
                     ReportRun& run);
void build_exposure_by_section(store::Connection& c, const http::Principal& who, const Filters& f,
                               ReportRun& run);
void build_coverage_and_tender(store::Connection& c, const http::Principal& who, const Filters& f,
                               ReportRun& run);
void build_action_items_due(store::Connection& c, const http::Principal& who, const Filters& f,
                            ReportRun& run);

}  // namespace merid::server::reports
