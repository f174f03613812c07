// Reports against the real service on a small fixture of cases in one county (Schoharie, which
// the demo never uses): who sees which rows, the order, displays and provenance of each runnable
// report, gaps making a run partial, charts that add up to the rows, filter errors, the report
// without a data source, and the audit log of runs.

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <regex>
#include <set>

#include "store/database.hpp"
#include "support/demo_users.hpp"
#include "support/server_process.hpp"
#include "util/crypto.hpp"

using namespace merid::test;
namespace json = boost::json;
using merid::server::store::Connection;

namespace {

const std::string kRuth = "ruth.okafor@castellanobrandt.example";  // cfo, second firm
const std::string kNoFirm = "new.associate@merid.example";         // attorney of no firm
const std::string kCountyFilter = R"({"filters":{"county":"schoharie county"}})";

struct World {
    ServerProcess server;
    Connection db;
    std::map<std::string, std::string> t;
    std::int64_t first_firm = 0, second_firm = 0;
    // Alpha and Beta: first firm; Gamma: second firm; Delta: no firm at all; Epsilon: first
    // firm, another county.
    std::int64_t alpha = 0, beta = 0, gamma = 0, delta = 0, epsilon = 0;
    std::map<std::string, std::int64_t> doc;

    World() : server(true), db(server.data_dir() / "merid.sqlite3") {
        for (const auto& c : server.credentials()) t[c.email] = server.login(c);
        first_firm = user_column(kEleanor, "org_id");
        second_firm = user_column(kSofia, "org_id");
        alpha = add_case("Alpha v. Builder Corp.", "Schoharie", "discovery", "in_suit", "100/2024",
                         "2024-03-05", "Record Defense LLP", first_firm);
        beta = add_case("Beta v. Crane Co.", "Schoharie", "trial", "trial_ready", "", "",
                        "Record Defense LLP", first_firm);
        gamma = add_case("Gamma v. Hoist Inc.", "Schoharie", "discovery", "in_suit", "300/2024",
                         "2023-11-30", "", second_firm);
        delta = add_case("Delta v. Scaffold LLC", "Schoharie", "pleadings", "in_suit", "400/2024",
                         "2022-01-09", "", 0);
        epsilon = add_case("Epsilon v. Ladder Co.", "Greene", "discovery", "in_suit", "500/2024",
                           "2021-06-01", "", first_firm);
        db.prepare(
              "INSERT INTO case_assignments (case_id, user_id, role, created_at) "
              "VALUES (?, ?, 'lead', '2026-01-10T09:00:00Z')")
            .bind_all(alpha, user_column(kEleanor, "id"))
            .run();
        db.prepare(
              "INSERT INTO case_counsel (case_id, role, counsel_firm_name) "
              "VALUES (?, 'defendant', ?)")
            .bind_all(alpha, std::string(kFirstFirm))
            .run();
        // A person corrected Alpha's county (to what it holds now) and, earlier, its stage to a
        // value a later write replaced.
        db.prepare(
              "INSERT INTO case_field_corrections (case_id, field, old_value, new_value, "
              "user_id, at) VALUES (?, 'county', 'Albany', 'Schoharie', ?, "
              "'2026-02-01T12:00:00Z'), (?, 'case_stage', 'pleadings', 'pleadings', ?, "
              "'2026-01-01T12:00:00Z')")
            .bind_all(alpha, user_column(kMarcus, "id"), alpha, user_column(kMarcus, "id"))
            .run();

        db.prepare(
              "INSERT INTO blobs (sha256, size, storage_key, created_at) VALUES "
              "('fixture-sha', 1, 'fixture', '2026-01-01T00:00:00Z')")
            .run();
        doc["failed"] =
            add_document(alpha, "failed.pdf", "attention_required", 0, "", "complaint", 0.9, "");
        doc["poor_scan"] =
            add_document(alpha, "scan.pdf", "complete", 1, "poor_ocr", "complaint", 0.41, "");
        doc["unsure"] =
            add_document(alpha, "unsure.pdf", "complete", 0, "", "bill_of_particulars", 0.55, "");
        add_document(alpha, "sure.pdf", "complete", 0, "", "complaint", 0.95, "");
        add_document(alpha, "confirmed.pdf", "complete", 0, "", "complaint", 0.3, "complaint");
        doc["name_only"] =
            add_document(alpha, "IMG_0042.pdf", "complete", 1, "filename_only", "", -1, "");
        doc["dismissed"] =
            add_document(alpha, "gone.pdf", "complete", 1, "low_confidence", "complaint", 0.2, "");
        db.prepare("UPDATE documents SET is_dismissed = 1 WHERE id = ?")
            .bind_all(doc["dismissed"])
            .run();
        doc["other_firm"] =
            add_document(gamma, "gamma.pdf", "complete", 1, "low_confidence", "complaint", 0.5, "");
    }

    std::int64_t user_column(const std::string& email, const std::string& column) {
        auto st = db.prepare("SELECT " + column + " FROM users WHERE email = ?");
        st.bind(1, email);
        EXPECT_TRUE(st.step());
        return st.get_int(0);
    }

    std::int64_t add_case(const std::string& caption, const std::string& county,
                          const std::string& stage, const std::string& status,
                          const std::string& index, const std::string& loss,
                          const std::string& defense, std::int64_t firm) {
        const auto opt = [](const std::string& v) {
            return v.empty() ? std::optional<std::string>() : std::optional<std::string>(v);
        };
        db.prepare(
              "INSERT INTO cases (case_caption, county, case_stage, case_status, "
              "nyscef_index_number, accident_date, defense_firm, created_at, updated_at) "
              "VALUES (?, ?, ?, ?, ?, ?, ?, '2026-01-05T08:00:00Z', '2026-03-01T08:00:00Z')")
            .bind_all(caption, county, stage, status, opt(index), opt(loss), opt(defense))
            .run();
        const auto id = db.last_insert_id();
        if (firm) {
            db.prepare("INSERT INTO firm_case_grants (firm_id, case_id) VALUES (?, ?)")
                .bind_all(firm, id)
                .run();
        }
        return id;
    }

    // A document as processing left it; an empty type or confirmed type, or a negative
    // confidence, is none.
    std::int64_t add_document(std::int64_t case_id, const std::string& name,
                              const std::string& state, int needs_review, const std::string& reason,
                              const std::string& type, double confidence,
                              const std::string& confirmed) {
        const auto opt = [](const std::string& v) {
            return v.empty() ? std::optional<std::string>() : std::optional<std::string>(v);
        };
        db.prepare(
              "INSERT INTO documents (case_id, filename, original_filename, content_type, "
              "sha256, size, document_type, confirmed_document_type, classification_confidence, "
              "classification_method, operational_state, needs_review, review_reason, "
              "created_at) VALUES (?, ?, ?, 'application/pdf', 'fixture-sha', 1, ?, ?, ?, "
              "'rule', ?, ?, ?, '2026-04-07T15:30:00Z')")
            .bind_all(case_id, name, name, opt(type), opt(confirmed),
                      confidence < 0 ? std::optional<double>() : std::optional<double>(confidence),
                      state, needs_review, opt(reason))
            .run();
        return db.last_insert_id();
    }

    HttpResult run(const std::string& report, const std::string& email,
                   const std::string& body = R"({"filters":{}})") {
        return server.send("POST", "/api/reports/" + report + "/run", body, t.at(email));
    }

    json::object run_ok(const std::string& report, const std::string& email,
                        const std::string& body) {
        const auto r = run(report, email, body);
        EXPECT_EQ(r.status, 200) << r.body;
        return json::parse(r.body).as_object();
    }

    // The cases the firm is granted, as the store holds them (filled cases only).
    std::set<std::int64_t> firm_cases(std::int64_t firm) {
        auto st = db.prepare(
            "SELECT g.case_id FROM firm_case_grants g JOIN cases c ON c.id = g.case_id "
            "WHERE g.firm_id = ? AND c.is_skeleton = 0");
        st.bind(1, firm);
        std::set<std::int64_t> out;
        while (st.step()) out.insert(st.get_int(0));
        return out;
    }
};

World& world() {
    static World w;
    return w;
}

std::vector<std::int64_t> row_cases(const json::object& run) {
    std::vector<std::int64_t> ids;
    for (const auto& r : run.at("rows").as_array()) {
        ids.push_back(r.at("primary_ref").at("id").as_int64());
    }
    return ids;
}

std::set<std::int64_t> as_set(const std::vector<std::int64_t>& v) {
    return {v.begin(), v.end()};
}

const json::object& cell(const json::object& run, size_t row, const std::string& key) {
    return run.at("rows").as_array().at(row).at("cells").at(key).as_object();
}

std::string display(const json::object& run, size_t row, const std::string& key) {
    return std::string(cell(run, row, key).at("display").as_string());
}

std::string kind(const json::object& run, size_t row, const std::string& key) {
    return std::string(cell(run, row, key).at("provenance").at("source_kind").as_string());
}

std::vector<std::string> warnings(const json::object& run) {
    std::vector<std::string> out;
    for (const auto& w : run.at("warnings").as_array()) out.emplace_back(w.as_string());
    return out;
}

// Each chart's bars add up to the number of rows.
void expect_chart_totals(const json::object& run) {
    for (const auto& chart : run.at("charts").as_array()) {
        std::int64_t total = 0;
        for (const auto& point : chart.at("data").as_array()) {
            for (const auto& [key, n] : point.at("values").as_object()) total += n.as_int64();
        }
        EXPECT_EQ(total, static_cast<std::int64_t>(run.at("rows").as_array().size()))
            << json::serialize(chart);
    }
}

TEST(ReportsHttp, CatalogueListsNineTemplatesWithSourcesAndRules) {
    auto& w = world();
    const auto r = w.server.get("/api/reports", w.t.at(kCfo));
    ASSERT_EQ(r.status, 200) << r.body;
    const auto list = json::parse(r.body).as_array();
    ASSERT_EQ(list.size(), 9u);
    std::vector<std::string> runnable;
    for (const auto& v : list) {
        const auto& tpl = v.as_object();
        EXPECT_FALSE(tpl.at("source_summary").as_string().empty()) << tpl.at("id");
        for (const auto& c : tpl.at("columns").as_array()) {
            EXPECT_FALSE(c.at("source_rule").as_string().empty()) << c.at("key");
            EXPECT_TRUE(c.at("requires_confirmation").is_bool());
        }
        if (tpl.at("runnable").as_bool()) runnable.emplace_back(tpl.at("id").as_string());
    }
    EXPECT_EQ(runnable,
              (std::vector<std::string>{"cases_by_stage_county", "documents_awaiting_review"}));
    EXPECT_EQ(w.server.get("/api/reports", w.t.at(kViewer)).status, 403);
}

// Roles × reports: who gets which cases of the fixture county.
TEST(ReportsHttp, EachRoleSeesOnlyItsCasesInEveryReport) {
    auto& w = world();
    struct Case {
        std::string email;
        std::set<std::int64_t> cases;      // of the cases-by-stage report
        std::set<std::int64_t> documents;  // cases of the documents report
    };
    const std::vector<Case> table = {
        {kAdmin, {w.alpha, w.beta, w.gamma, w.delta}, {w.alpha, w.gamma}},
        {kEleanor, {w.alpha, w.beta}, {w.alpha}},
        {kCfo, {w.alpha, w.beta}, {w.alpha}},
        {kSofia, {w.gamma}, {w.gamma}},
        {kRuth, {w.gamma}, {w.gamma}},
        {kNoFirm, {}, {}},
    };
    for (const auto& c : table) {
        EXPECT_EQ(as_set(row_cases(w.run_ok("cases_by_stage_county", c.email, kCountyFilter))),
                  c.cases)
            << c.email;
        EXPECT_EQ(as_set(row_cases(w.run_ok("documents_awaiting_review", c.email, kCountyFilter))),
                  c.documents)
            << c.email;
    }
    for (const auto& report : {"cases_by_stage_county", "documents_awaiting_review"}) {
        EXPECT_EQ(w.run(report, kViewer).status, 403) << report;
    }
}

TEST(ReportsHttp, AttorneyNeverGetsAnotherFirmsOrAnUnassignedCaseAndTheCfoGetsTheFirms) {
    auto& w = world();
    const auto eleanor = as_set(row_cases(w.run_ok("cases_by_stage_county", kEleanor, "{}")));
    EXPECT_FALSE(eleanor.count(w.gamma));
    EXPECT_FALSE(eleanor.count(w.delta));
    for (auto id : eleanor) EXPECT_TRUE(w.firm_cases(w.first_firm).count(id)) << id;
    EXPECT_EQ(as_set(row_cases(w.run_ok("cases_by_stage_county", kCfo, "{}"))),
              w.firm_cases(w.first_firm));
    EXPECT_EQ(as_set(row_cases(w.run_ok("cases_by_stage_county", kRuth, "{}"))),
              w.firm_cases(w.second_firm));
    const auto docs = row_cases(w.run_ok("documents_awaiting_review", kCfo, "{}"));
    for (auto id : docs) EXPECT_TRUE(w.firm_cases(w.first_firm).count(id)) << id;
}

TEST(ReportsHttp, CasesByStageOrdersDisplaysAndSourcesEachCell) {
    auto& w = world();
    const auto run = w.run_ok("cases_by_stage_county", kAdmin, kCountyFilter);
    // One county: stage order, then caption.
    EXPECT_EQ(row_cases(run), (std::vector<std::int64_t>{w.delta, w.alpha, w.gamma, w.beta}));
    EXPECT_EQ(run.at("generated_by").as_string(), "Dana Whitfield");
    EXPECT_EQ(run.at("filters"), (json::value{{"county", "Schoharie"}}));

    // Alpha: the person's county correction, the record's other values, the lead, counsel.
    EXPECT_EQ(display(run, 1, "case"), "Alpha v. Builder Corp.");
    EXPECT_EQ(display(run, 1, "county"), "Schoharie");
    EXPECT_EQ(kind(run, 1, "county"), "user_confirmed");
    EXPECT_EQ(cell(run, 1, "county").at("provenance").at("note"), "Corrected by Marcus Reyes");
    EXPECT_EQ(cell(run, 1, "county").at("provenance").at("as_of"), "2026-02-01T12:00:00Z");
    EXPECT_EQ(display(run, 1, "stage"), "Discovery");
    EXPECT_EQ(kind(run, 1, "stage"), "pipeline");  // the later write replaced the correction
    EXPECT_EQ(display(run, 1, "status"), "In Suit");
    EXPECT_EQ(display(run, 1, "index_number"), "100/2024");
    EXPECT_EQ(display(run, 1, "date_of_loss"), "03/05/2024");
    EXPECT_EQ(cell(run, 1, "date_of_loss").at("provenance").at("as_of"), "2026-03-01T08:00:00Z");
    EXPECT_EQ(display(run, 1, "lead_attorney"), "Eleanor Whitcombe");
    EXPECT_EQ(kind(run, 1, "lead_attorney"), "derived");
    EXPECT_EQ(display(run, 1, "defense_firm"), kFirstFirm);
    EXPECT_EQ(display(run, 3, "defense_firm"), "Record Defense LLP");
    EXPECT_EQ(kind(run, 3, "defense_firm"), "pipeline");
    EXPECT_EQ(run.at("rows").as_array().at(1).at("primary_ref"),
              (json::value{{"kind", "case"}, {"id", w.alpha}}));

    // Beta's gaps, and the gaps of the rest, make the run partial; each is counted.
    EXPECT_TRUE(cell(run, 3, "index_number").at("missing").as_bool());
    EXPECT_FALSE(cell(run, 3, "index_number").contains("provenance"));
    EXPECT_EQ(run.at("status"), "partial");
    EXPECT_EQ(warnings(run), (std::vector<std::string>{"1 of 4 rows have no Index No.",
                                                       "1 of 4 rows have no Date of loss.",
                                                       "3 of 4 rows have no Lead attorney."}));

    const auto& chart = run.at("charts").as_array().at(0).as_object();
    EXPECT_EQ(chart.at("kind"), "stacked_bar");
    EXPECT_EQ(chart.at("series"), json::parse(R"([{"key":"pleadings","label":"Pleadings"},
        {"key":"discovery","label":"Discovery"},{"key":"trial","label":"Trial"}])"));
    EXPECT_EQ(chart.at("data"), json::parse(R"([{"label":"Schoharie",
        "values":{"discovery":2,"pleadings":1,"trial":1}}])"));
    expect_chart_totals(run);

    // A filter on stage narrows further; a run without gaps is complete.
    const auto trial = w.run_ok("cases_by_stage_county", kAdmin,
                                R"({"filters":{"county":"Schoharie","case_stage":"pleadings"}})");
    EXPECT_EQ(row_cases(trial), (std::vector<std::int64_t>{w.delta}));
    EXPECT_EQ(warnings(trial), (std::vector<std::string>{"1 of 1 row has no Lead attorney."}));
}

TEST(ReportsHttp, DocumentsAwaitingReviewGivesEachReasonOnceInCaseOrder) {
    auto& w = world();
    const auto run = w.run_ok("documents_awaiting_review", kEleanor, kCountyFilter);
    std::vector<std::string> names, reasons;
    for (size_t i = 0; i < run.at("rows").as_array().size(); ++i) {
        names.push_back(display(run, i, "document"));
        reasons.push_back(display(run, i, "reason"));
        EXPECT_EQ(kind(run, i, "reason"), "derived");
        EXPECT_EQ(kind(run, i, "state"), "pipeline");
        EXPECT_EQ(display(run, i, "ingested"), "04/07/2026");
        EXPECT_EQ(display(run, i, "case"), "Alpha v. Builder Corp.");
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"failed.pdf", "scan.pdf", "unsure.pdf", "IMG_0042.pdf"}));
    EXPECT_EQ(reasons, (std::vector<std::string>{"Processing failed", "Flagged: poor scan",
                                                 "Type below 60%, unconfirmed",
                                                 "Flagged: typed from file name only"}));
    EXPECT_EQ(display(run, 1, "type"), "Complaint");
    EXPECT_EQ(display(run, 1, "confidence"), "41%");
    EXPECT_DOUBLE_EQ(cell(run, 1, "confidence").at("confidence").as_double(), 0.41);
    EXPECT_EQ(display(run, 0, "state"), "Attention Required");
    EXPECT_EQ(display(run, 2, "type"), "Bill of Particulars");
    EXPECT_TRUE(cell(run, 3, "type").at("missing").as_bool());
    EXPECT_EQ(run.at("status"), "partial");
    EXPECT_EQ(warnings(run), (std::vector<std::string>{"1 of 4 rows have no Type."}));

    const auto& chart = run.at("charts").as_array().at(0).as_object();
    EXPECT_EQ(chart.at("kind"), "bar");
    std::vector<std::string> bars;
    for (const auto& p : chart.at("data").as_array()) bars.emplace_back(p.at("label").as_string());
    EXPECT_EQ(bars,
              (std::vector<std::string>{"Processing failed", "Flagged: typed from file name only",
                                        "Flagged: poor scan", "Type below 60%, unconfirmed"}));
    expect_chart_totals(run);
}

TEST(ReportsHttp, BadFiltersAre422AndLoseNothing) {
    auto& w = world();
    struct Case {
        std::string report, body, detail;
    };
    const std::vector<Case> table = {
        {"cases_by_stage_county", R"({"filters":{"owner":"x"}})",
         "Unknown filter `owner` for this report."},
        {"cases_by_stage_county", R"({"filters":{"window_days":30}})",
         "Unknown filter `window_days` for this report."},
        {"cases_by_stage_county", R"({"filters":{"county":"Atlantis"}})",
         "`county` must name a New York county."},
        {"cases_by_stage_county", R"({"filters":{"case_stage":"appeal"}})",
         "`case_stage` must be one of the case stages."},
        {"cases_by_stage_county", R"({"filters":[]})", "`filters` must be an object."},
        {"appearances_next_90_days", R"({"filters":{"window_days":0}})",
         "`window_days` must be a whole number from 1 to 365."},
        {"appearances_next_90_days", R"({"filters":{"window_days":366}})",
         "`window_days` must be a whole number from 1 to 365."},
        {"appearances_next_90_days", R"({"filters":{"window_days":"30"}})",
         "`window_days` must be a whole number from 1 to 365."},
        {"appearances_next_90_days", R"({"filters":{"window_days":7.5}})",
         "`window_days` must be a whole number from 1 to 365."},
    };
    auto count_runs = [&w] {
        auto st = w.db.prepare("SELECT count(*) FROM report_runs");
        st.step();
        return st.get_int(0);
    };
    const auto runs_before = count_runs();
    for (const auto& c : table) {
        const auto r = w.run(c.report, kEleanor, c.body);
        EXPECT_EQ(r.status, 422) << c.body;
        EXPECT_EQ(json::parse(r.body).at("detail"), c.detail.c_str()) << c.body;
    }
    EXPECT_EQ(count_runs(), runs_before);
    // The window's bounds themselves are accepted; that report then has no data builder.
    for (const auto* days : {"1", "365"}) {
        const auto r = w.run("appearances_next_90_days", kEleanor,
                             std::string(R"({"filters":{"window_days":)") + days + "}}");
        EXPECT_EQ(r.status, 501) << r.body;
    }
}

TEST(ReportsHttp, ReportsWithoutADataBuilderAre501AndAnUnknownOneIs404) {
    auto& w = world();
    for (const auto* id :
         {"defense_spend_budget", "appearances_next_90_days", "cases_without_current_briefing",
          "hot_cases", "exposure_by_labor_law_section", "coverage_and_tender_status",
          "action_items_due_30_days"}) {
        const auto r = w.run(id, kCfo);
        EXPECT_EQ(r.status, 501) << id << " " << r.body;
    }
    const auto spend = w.run("defense_spend_budget", kCfo);
    EXPECT_NE(json::parse(spend.body).at("detail").as_string().find("billing export"),
              std::string::npos);
    const auto unknown = w.run("no_such_report", kCfo);
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(json::parse(unknown.body).at("detail"), "Report not found");
}

TEST(ReportsHttp, EveryRunIsLoggedWithWhoWhatAndTheDigestOfTheResult) {
    auto& w = world();
    const auto r = w.run("cases_by_stage_county", kCfo, kCountyFilter);
    ASSERT_EQ(r.status, 200);
    const auto run = json::parse(r.body).as_object();
    const std::string run_id(run.at("run_id").as_string());
    EXPECT_TRUE(std::regex_match(
        run_id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    auto st = w.db.prepare(
        "SELECT template_id, user_id, filters_json, status, row_count, result_sha256, "
        "generated_at FROM report_runs WHERE run_id = ?");
    st.bind(1, run_id);
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.get_text(0), "cases_by_stage_county");
    EXPECT_EQ(st.get_int(1), w.user_column(kCfo, "id"));
    EXPECT_EQ(json::parse(st.get_text(2)), (json::value{{"county", "Schoharie"}}));
    EXPECT_EQ(st.get_text(3), "partial");
    EXPECT_EQ(st.get_int(4), 2);
    EXPECT_EQ(st.get_text(5), merid::server::util::sha256_hex(r.body));
    EXPECT_EQ(st.get_text(6), run.at("generated_at").as_string());

    // Two runs of the same store give the same rows in the same order, under new run ids.
    const auto again = w.run_ok("cases_by_stage_county", kCfo, kCountyFilter);
    EXPECT_NE(again.at("run_id"), run.at("run_id"));
    EXPECT_EQ(again.at("rows"), run.at("rows"));
}

}  // namespace
