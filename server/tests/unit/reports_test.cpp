// Report values as the interface shows them, the run filters each template accepts, how gaps
// in required columns decide a run's status, and a run's JSON as the page reads it.

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "reports/catalogue.hpp"
#include "reports/format.hpp"
#include "reports/report.hpp"
#include "reports/runner.hpp"

namespace reports = merid::server::reports;
namespace json = boost::json;

namespace {

TEST(ReportFormat, DatesMoneyPercentAndWords) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> dates = {
        {"2024-03-05", "03/05/2024"}, {"2026-04-07T15:30:00Z", "04/07/2026"},
        {"2023-02-29", std::nullopt}, {"03/05/2024", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [in, out] : dates) EXPECT_EQ(reports::us_date(in), out) << in;

    const std::vector<std::pair<std::int64_t, std::string>> money = {
        {0, "$0"},          {999, "$999"},
        {1000, "$1,000"},   {1000000, "$1,000,000"},
        {-2500, "-$2,500"}, {INT64_MIN, "-$9,223,372,036,854,775,808"},
    };
    for (const auto& [in, out] : money) EXPECT_EQ(reports::usd(in), out) << in;

    EXPECT_EQ(reports::percent(0.875), "88%");
    EXPECT_EQ(reports::percent(0.41), "41%");
    EXPECT_EQ(reports::title_words("dispositive_motions"), "Dispositive Motions");
    EXPECT_EQ(reports::title_words("ebt_plaintiff"), "EBT Plaintiff");
    EXPECT_EQ(reports::title_words("bill_of_particulars"), "Bill of Particulars");
}

TEST(ReportFilters, OnlyKnownKeysWithValidValues) {
    const auto& cases = *reports::find_template(reports::kCasesByStage);
    const auto& dates = *reports::find_template(reports::kAppearances);
    struct Case {
        const reports::ReportTemplate* t;
        std::string filters;
        bool ok;
    };
    const std::vector<Case> table = {
        {&cases, R"({})", true},
        {&cases, R"({"county":"kings county","case_stage":"trial"})", true},
        {&cases, R"({"county":"Narnia"})", false},
        {&cases, R"({"county":5})", false},
        {&cases, R"({"case_stage":"Trial"})", false},
        {&cases, R"({"window_days":30})", false},
        {&cases, R"({"status":"open"})", false},
        {&dates, R"({"window_days":1})", true},
        {&dates, R"({"window_days":365})", true},
        {&dates, R"({"window_days":0})", false},
        {&dates, R"({"window_days":366})", false},
        {&dates, R"({"window_days":-1})", false},
        {&dates, R"({"window_days":30.0})", false},
        {&dates, R"({"window_days":null})", false},
    };
    for (const auto& c : table) {
        const auto r = reports::parse_filters(*c.t, json::parse(c.filters).as_object());
        EXPECT_EQ(r.ok(), c.ok) << c.t->id << " " << c.filters;
    }
    const auto f = reports::parse_filters(
        cases, json::parse(R"({"county":"kings county","case_stage":"trial"})").as_object());
    ASSERT_TRUE(f.ok());
    EXPECT_EQ(f->county, "Kings");
    EXPECT_EQ(f->case_stage, "trial");
}

TEST(ReportGaps, RequiredGapsMakeARunPartialAndAreCounted) {
    reports::ReportTemplate t;
    t.columns = {{"a", "Case", "link", true, "", false},
                 {"b", "Index No.", "text", true, "", false},
                 {"c", "Note", "text", false, "", false}};
    reports::ReportRun run;
    reports::Row full, gaps;
    full.cells["a"] = reports::value_cell("x", reports::source("derived", "n"));
    full.cells["b"] = reports::value_cell("1", reports::source("derived", "n"));
    gaps.cells["a"] = reports::missing_cell();  // b absent counts as missing; c is optional
    run.rows = {full, gaps};
    reports::assess_gaps(t, run);
    EXPECT_EQ(run.status, "partial");
    EXPECT_EQ(run.warnings, (std::vector<std::string>{"1 of 2 rows have no Case.",
                                                      "1 of 2 rows have no Index No."}));
    run.rows = {full};
    reports::assess_gaps(t, run);
    EXPECT_EQ(run.status, "complete");
    EXPECT_TRUE(run.warnings.empty());
    run.rows.clear();
    reports::assess_gaps(t, run);
    EXPECT_EQ(run.status, "complete");
}

// The run is written straight to text: every value must come back as it went in, whatever the
// characters (quotes, backslashes, control characters, non-ASCII), with absent members absent.
TEST(ReportJson, RunTextReadsBackAsTheRun) {
    reports::ReportRun run;
    run.run_id = "r-1";
    run.template_id = "hot_cases";
    run.status = "partial";
    run.generated_at = "2027-01-02T10:00:00.000Z";
    run.warnings = {"2 of 3 rows have no \"Tender\"."};
    run.filters.county = "Kings";
    const std::string odd =
        "O\u2019Brien \\ \"Site\" \t\n\r\b\f \x01\x1f end \xc2\xa7"
        "240(1)";
    reports::Row row;
    row.row_id = "case-7";
    row.primary_ref = {"case", 7};
    row.cells["case"] = reports::value_cell(odd, reports::source("pipeline", "Case record", "t"));
    row.cells["height"] = reports::value_cell("14 ft", reports::source("document", "p. 2"), 0.95);
    row.cells["gap"] = reports::missing_cell();
    run.rows = {row};
    reports::Chart chart{"c", "Chart", "bar", {{"n", "Cases"}}, {{"Kings", {{"n", 1}}}}};
    run.charts = {chart};

    const auto v = json::parse(reports::run_json(run)).as_object();
    EXPECT_EQ(v.at("run_id"), "r-1");
    EXPECT_TRUE(v.at("generated_by").is_null());
    EXPECT_EQ(v.at("filters"), (json::object{{"county", "Kings"}}));
    EXPECT_EQ(v.at("warnings").as_array().at(0), "2 of 3 rows have no \"Tender\".");
    const auto& r = v.at("rows").as_array().at(0).as_object();
    EXPECT_EQ(r.at("primary_ref"), (json::object{{"kind", "case"}, {"id", 7}}));
    const auto& cells = r.at("cells").as_object();
    EXPECT_EQ(cells.at("case").at("display").as_string(), odd);
    EXPECT_EQ(cells.at("case").at("provenance"),
              (json::object{{"source_kind", "pipeline"}, {"note", "Case record"}, {"as_of", "t"}}));
    EXPECT_FALSE(cells.at("case").as_object().contains("confidence"));
    EXPECT_DOUBLE_EQ(cells.at("height").at("confidence").as_double(), 0.95);
    EXPECT_FALSE(cells.at("height").at("provenance").as_object().contains("as_of"));
    EXPECT_EQ(cells.at("gap"), (json::object{{"display", ""}, {"missing", true}}));
    EXPECT_EQ(v.at("charts").as_array().at(0).at("data").as_array().at(0).at("values").at("n"), 1);
}

}  // namespace
