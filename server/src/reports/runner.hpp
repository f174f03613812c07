#pragma once
// Running a report: the filters a run accepts, and the run itself with its audit entry.

#include <boost/json.hpp>
#include <string>

#include "http/message.hpp"
#include "reports/report.hpp"
#include "store/database.hpp"
#include "util/result.hpp"

namespace merid::server::reports {

// The run's filters from the request's `filters` object: `county` (a New York county),
// `case_stage` (a stage key) and, for a template that takes it, `window_days` (1–365). Any
// other member, or a bad value, is Invalid naming it.
Result<Filters> parse_filters(const ReportTemplate& t, const boost::json::object& filters);

// A finished run and its body exactly as logged (the SHA-256 in the audit log is over it).
struct RunOutcome {
    ReportRun run;
    std::string body;
};

// Builds the run of a runnable template for `who` and logs it in the audit table.
// Unavailable when the template has no data builder.
Result<RunOutcome> run_report(store::Connection& c, const http::Principal& who,
                              const ReportTemplate& t, const Filters& f);

}  // namespace merid::server::reports
