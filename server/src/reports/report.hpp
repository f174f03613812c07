#pragma once
// Report templates and runs as the reports page reads them. A template names its columns and
// how each value is sourced; a run is rows of cells, each cell carrying where its value came
// from, plus charts built from the same rows.

#include <boost/json.hpp>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace merid::server::reports {

struct Column {
    std::string key;
    std::string label;
    std::string type;  // "link" opens the row's case; "text" otherwise
    bool required = false;
    std::string source_rule;             // in plain words: how the value is obtained
    bool requires_confirmation = false;  // fed by extraction: a person must confirm it
};

struct ReportTemplate {
    std::string id;
    std::string title;
    std::string description;
    std::string scope;
    std::vector<Column> columns;
    bool runnable = false;
    std::string source_summary;
    bool takes_window_days = false;  // the `window_days` filter applies
};

struct Provenance {
    std::string source_kind;  // document | user_confirmed | derived | pipeline | external
    std::string note;
    std::optional<std::string> as_of;  // when the value was recorded
};

struct Cell {
    std::string display;
    bool missing = false;
    std::optional<double> confidence;
    std::optional<Provenance> provenance;  // none for a missing value
};

struct PrimaryRef {
    std::string kind;  // "case" for rows whose link cells open a case
    std::int64_t id = 0;
};

struct Row {
    std::string row_id;
    PrimaryRef primary_ref;
    std::map<std::string, Cell> cells;
};

struct Series {
    std::string key;
    std::string label;
};

struct ChartPoint {
    std::string label;
    std::map<std::string, std::int64_t> values;  // by series key
};

struct Chart {
    std::string id;
    std::string title;
    std::string kind;  // "bar" | "stacked_bar"
    std::vector<Series> series;
    std::vector<ChartPoint> data;
};

// What the caller narrowed the run to; every member already checked.
struct Filters {
    std::optional<std::string> county;      // canonical county name
    std::optional<std::string> case_stage;  // a stage key
    std::optional<std::int64_t> window_days;
};

struct ReportRun {
    std::string run_id;
    std::string template_id;
    std::string status;  // complete | partial (a gap is never a failure)
    std::string generated_at;
    std::optional<std::string> generated_by;
    std::vector<std::string> warnings;
    std::vector<Row> rows;
    std::vector<Chart> charts;
    Filters filters;
};

// Where a value came from.
Provenance source(std::string kind, std::string note,
                  std::optional<std::string> as_of = std::nullopt);

// A value that is there, with where it came from.
Cell value_cell(std::string display, Provenance p, std::optional<double> confidence = {});
// A value that is not there.
Cell missing_cell();

// Sets `status` and `warnings` from the template's required columns: each required column
// with gaps adds one warning counting them, and any gap makes the run partial.
void assess_gaps(const ReportTemplate& t, ReportRun& run);

// The filters as JSON: only the members given.
boost::json::object filters_json(const Filters& f);

void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const Column& c);
void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const ReportTemplate& t);
void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const Chart& c);

// The run as the reports page reads it: identity, status, filters, warnings, rows of cells with
// their provenance, and charts.
std::string run_json(const ReportRun& r);

}  // namespace merid::server::reports
