// Report values as the interface shows them, the run filters each template accepts, and how
// gaps in required columns decide a run's status.

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "reports/catalogue.hpp"
#include "reports/format.hpp"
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

}  // namespace
