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
// Written in lower case and with the word "county" on purpose: the service must read it as
// "Schoharie", which is how the tests expect to see it echoed.
const std::string kCountyFilter = R"({"filters":{"county":"schoharie county"}})";

// One service and one set of fixture cases that all the tests here share through `world()`. Tests
// read the fixture and add nothing but report runs; one that changed a case or document would
// shift the expected rows of the others. `server` is declared before `db` because the database
// path comes from it.
struct World {
    ServerProcess server;
    Connection db;
    std::map<std::string, std::string> t;
    // Looked up through one attorney of each firm, so the fixture does not depend on particular
    // ids.
    std::int64_t first_firm = 0, second_firm = 0;
    // Alpha and Beta: first firm; Gamma: second firm; Delta: no firm at all; Epsilon: first
    // firm, another county.
    std::int64_t alpha = 0, beta = 0, gamma = 0, delta = 0, epsilon = 0;
    // Ids of the documents under short labels. Those that should stay off the review list,
    // "sure.pdf" and "confirmed.pdf", are not recorded here.
    std::map<std::string, std::int64_t> doc;

    // The order matters: firm ids are needed for the cases, the cases and the blob for the
    // documents, and `add_intelligence` looks up a document by name.
    World() : server(true), db(server.data_dir() / "merid.sqlite3") {
        for (const auto& c : server.credentials()) t[c.email] = server.login(c);
        first_firm = user_column(kEleanor, "org_id");
        second_firm = user_column(kSofia, "org_id");
        // Alpha is the full record: every argument is given, and the rows added below give it a
        // lead, counsel and corrections.
        alpha = add_case("Alpha v. Builder Corp.", "Schoharie", "discovery", "in_suit", "100/2024",
                         "2024-03-05", "Record Defense LLP", first_firm);
        // No index number and no date of loss, so this case supplies the gaps that the reports
        // must count.
        beta = add_case("Beta v. Crane Co.", "Schoharie", "trial", "trial_ready", "", "",
                        "Record Defense LLP", first_firm);
        gamma = add_case("Gamma v. Hoist Inc.", "Schoharie", "discovery", "in_suit", "300/2024",
                         "2023-11-30", "", second_firm);
        // Firm 0 means no grant, so this case belongs to nobody and just the admin is expected to
        // see it.
        delta = add_case("Delta v. Scaffold LLC", "Schoharie", "pleadings", "in_suit", "400/2024",
                         "2022-01-09", "", 0);
        // In the first firm but in another county, so it must drop out whenever the county filter
        // is applied.
        epsilon = add_case("Epsilon v. Ladder Co.", "Greene", "discovery", "in_suit", "500/2024",
                           "2021-06-01", "", first_firm);
        // No other fixture case gets a lead, which is where warnings such as "3 of 4 rows have no
        // Lead attorney." come from.
        db.prepare(
              "INSERT INTO case_assignments (case_id, user_id, role, created_at) "
              "VALUES (?, ?, 'lead', '2026-01-10T09:00:00Z')")
            .bind_all(alpha, user_column(kEleanor, "id"))
            .run();
        // Names a different defense firm from the one in Alpha's own record, so a report shows
        // which of the two it prefers.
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

        // One blob row serves all the fixture documents, whose `sha256` names it. No file is
        // written for it.
        db.prepare(
              "INSERT INTO blobs (sha256, size, storage_key, created_at) VALUES "
              "('fixture-sha', 1, 'fixture', '2026-01-01T00:00:00Z')")
            .run();
        // Not flagged and typed with 0.9 confidence, so the failed processing is the one thing
        // that puts it on the review list.
        doc["failed"] =
            add_document(alpha, "failed.pdf", "attention_required", 0, "", "complaint", 0.9, "");
        // Flagged and also below 60%: two grounds for review, of which the report must give one.
        doc["poor_scan"] =
            add_document(alpha, "scan.pdf", "complete", 1, "poor_ocr", "complaint", 0.41, "");
        // Not flagged, so the confidence of 0.55 alone brings it onto the list.
        doc["unsure"] =
            add_document(alpha, "unsure.pdf", "complete", 0, "", "bill_of_particulars", 0.55, "");
        // Nothing here calls for review. It still counts as a new document, and the facts of the
        // case are attached to it.
        add_document(alpha, "sure.pdf", "complete", 0, "", "complaint", 0.95, "");
        // Very low confidence, but a person confirmed the type, and that keeps it off the list.
        add_document(alpha, "confirmed.pdf", "complete", 0, "", "complaint", 0.3, "complaint");
        // Neither type nor confidence: the -1 is stored as NULL.
        doc["name_only"] =
            add_document(alpha, "IMG_0042.pdf", "complete", 1, "filename_only", "", -1, "");
        // Flagged and at 20%, so it would qualify twice over if it were not dismissed just below.
        // That leaves six of Alpha's seven documents to be counted as new.
        doc["dismissed"] =
            add_document(alpha, "gone.pdf", "complete", 1, "low_confidence", "complaint", 0.2, "");
        db.prepare("UPDATE documents SET is_dismissed = 1 WHERE id = ?")
            .bind_all(doc["dismissed"])
            .run();
        doc["other_firm"] =
            add_document(gamma, "gamma.pdf", "complete", 1, "low_confidence", "complaint", 0.5, "");
        add_intelligence();
    }

    // Case intelligence of the fixture county, with dates relative to today: Alpha is hot,
    // briefed before its documents, evaluated, with coverage facts and action items; Beta is hot,
    // briefed after everything, never evaluated, its next appearance already past; Gamma (the
    // other firm) was never briefed; Delta has nothing.
    void add_intelligence() {
        // Court and part are separate columns here; the appearances report is expected to join
        // them as "Supreme Court, Part 12".
        db.prepare(
              "UPDATE cases SET next_appearance = ?, trial_date = ?, court = 'Supreme Court', "
              "ias_part = '12', assigned_judge = 'Hon. Ada Park', is_priority = 1 WHERE id = ?")
            .bind_all(day(10), day(40), alpha)
            .run();
        // The next appearance lies five days back but the trial is still ahead, so this case has
        // one date inside the window and one to warn about.
        db.prepare(
              "UPDATE cases SET next_appearance = ?, trial_date = ?, is_priority = 1 "
              "WHERE id = ?")
            .bind_all(day(-5), day(20), beta)
            .run();
        // Three days away makes this the soonest date of the county, so it leads the reports
        // ordered by date.
        db.prepare("UPDATE cases SET next_appearance = ? WHERE id = ?")
            .bind_all(day(3), gamma)
            .run();
        // The fixture's documents are dated April 7, 2026. Alpha's briefing of April 1 is older
        // than all six that count, so it is stale; Beta has no documents, so its briefing stays
        // current.
        db.prepare(
              "INSERT INTO case_briefings (case_id, briefing_text, generated_at) VALUES "
              "(?, 'Alpha briefing', '2026-04-01T10:00:00Z'), "
              "(?, 'Beta briefing', '2026-05-01T10:00:00Z')")
            .bind_all(alpha, beta)
            .run();
        // Three sections in three different states, so a report that mixed up the sections would
        // show it. No other fixture case has an analysis.
        db.prepare(
              "INSERT INTO labor_law_analyses (case_id, analysis_json, input_digest, built_at) "
              "VALUES (?, ?, 'd', '2026-04-08T09:00:00Z')")
            .bind_all(alpha, std::string("{\"has_triable_fact_issue\":true,\"element_breakdown\":{"
                                         "\"240(1)\":{\"evidence_state\":\"disputed\"},"
                                         "\"241(6)\":{\"evidence_state\":\"evidence_present\"},"
                                         "\"200\":{\"evidence_state\":\"not_applicable\"}}}"))
            .run();
        const auto sure = doc_id(alpha, "sure.pdf");
        // The value is in words and the normalized value is a number, so the display "12 ft" shows
        // which of the two the report uses.
        add_fact(sure, "accident.height_feet", "twelve feet", "12", 3, 0.9);
        add_fact(sure, "coverage.carrier", "Acme Casualty Co.", "acme casualty co.", 2, 0.8);
        // The text is what the cell shows, while the chart needs the number 25000.
        add_fact(sure, "coverage.deductible", "$25,000", "25000", 2, 0.8);
        // A tender date with no fact about an answer to it, so the tender counts as outstanding.
        add_fact(sure, "coverage.tender_date", "March 1, 2026", "2026-03-01", 2, 0.85);
        // One item for each case a report must tell apart: overdue, due soon, completed, beyond 30
        // days, and another firm's. Alpha has three open items (days -3, 5 and 60), of which two
        // fall into the report of items due.
        db.prepare(
              "INSERT INTO action_items (case_id, action, deadline, priority, status) VALUES "
              "(?, 'Serve discovery responses', ?, 'high', 'open'), "
              "(?, 'Notice deposition', ?, 'medium', 'open'), "
              "(?, 'Done already', ?, 'low', 'completed'), "
              "(?, 'Far off', ?, 'low', 'open'), "
              "(?, 'Gamma motion', ?, 'high', 'open')")
            .bind_all(alpha, day(-3), alpha, day(5), alpha, day(2), alpha, day(60), gamma, day(1))
            .run();
    }

    // Finds a document by name within its case, so a name should be used once per case. A miss is
    // recorded as a failure.
    std::int64_t doc_id(std::int64_t case_id, const std::string& name) {
        auto st = db.prepare("SELECT id FROM documents WHERE case_id = ? AND filename = ?");
        st.bind(1, case_id);
        st.bind(2, name);
        EXPECT_TRUE(st.step());
        return st.get_int(0);
    }

    // The case id is selected from the document's own row, so fact and document cannot disagree
    // about the case. An unknown document id inserts nothing. `value` is bound twice, the second
    // time as the quote.
    void add_fact(std::int64_t document, const std::string& key, const std::string& value,
                  const std::string& normalized, int page, double confidence) {
        db.prepare(
              "INSERT INTO case_facts (case_id, document_id, fact_key, value, normalized_value, "
              "chunk_index, page, char_start, char_end, quote, method, confidence, "
              "extractor_version, created_at) SELECT case_id, id, ?, ?, ?, 0, ?, 0, 1, ?, "
              "'rule', ?, 'fixture', '2026-04-08T09:00:00Z' FROM documents WHERE id = ?")
            .bind_all(key, value, normalized, page, value, confidence, document)
            .run();
    }

    // The date `offset` days from today, as the service stores dates.
    static std::string day(int offset) {
        // The offset becomes seconds, 86400 a day, and the first ten characters of the timestamp
        // are kept: "2026-12-01T09:30:00Z" becomes "2026-12-01". Negative offsets give past days.
        return merid::server::store::iso_from_now(std::int64_t{offset} * 86400).substr(0, 10);
    }

    // A column name cannot be a bound parameter, so it is joined into the text. The value is read
    // as an integer, so only number columns suit.
    std::int64_t user_column(const std::string& email, const std::string& column) {
        auto st = db.prepare("SELECT " + column + " FROM users WHERE email = ?");
        st.bind(1, email);
        EXPECT_TRUE(st.step());
        return st.get_int(0);
    }

    // Adds the case and, unless `firm` is 0, the grant that lets the firm see it. An empty index
    // number, date of loss or defense firm is stored as NULL, since the reports' gaps depend on
    // the value being absent.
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
        // Read before the grant is inserted, because that insert can replace the connection's last
        // id.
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
        // All fixture documents get the same creation time, which the reports show as 04/07/2026
        // and compare with the briefing dates.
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

    // Gives the raw response, for tests that look at the status or need the exact bytes. Without a
    // body argument the report runs unfiltered.
    HttpResult run(const std::string& report, const std::string& email,
                   const std::string& body = R"({"filters":{}})") {
        return server.send("POST", "/api/reports/" + report + "/run", body, t.at(email));
    }

    // For tests that go on to read the result. A status other than 200 is recorded first, so the
    // body appears in the failure message before any missing key throws.
    json::object run_ok(const std::string& report, const std::string& email,
                        const std::string& body) {
        const auto r = run(report, email, body);
        EXPECT_EQ(r.status, 200) << r.body;
        return json::parse(r.body).as_object();
    }

    // The cases the firm is granted, as the store holds them (filled cases only).
    std::set<std::int64_t> firm_cases(std::int64_t firm) {
        // Taken straight from the grants and not from the service's answers, so it can serve as an
        // independent measure of what a firm's users may get.
        auto st = db.prepare(
            "SELECT g.case_id FROM firm_case_grants g JOIN cases c ON c.id = g.case_id "
            "WHERE g.firm_id = ? AND c.is_skeleton = 0");
        st.bind(1, firm);
        std::set<std::int64_t> out;
        while (st.step()) out.insert(st.get_int(0));
        return out;
    }
};

// Built at the first call and kept until the program ends, so the service starts and the fixture
// is inserted once however many tests use them.
World& world() {
    static World w;
    return w;
}

// The case behind each row, in row order and with repeats. Tests of the order compare this
// directly; tests of who sees what go through `as_set`.
std::vector<std::int64_t> row_cases(const json::object& run) {
    std::vector<std::int64_t> ids;
    for (const auto& r : run.at("rows").as_array()) {
        ids.push_back(r.at("primary_ref").at("id").as_int64());
    }
    return ids;
}

// Drops order and repeats, which the documents report needs, as one case can have several rows
// there.
std::set<std::int64_t> as_set(const std::vector<std::int64_t>& v) {
    return {v.begin(), v.end()};
}

// The reference points into `run`, which must outlive it. A row or column that does not exist
// throws, and this ends the test instead of comparing nonsense.
const json::object& cell(const json::object& run, size_t row, const std::string& key) {
    return run.at("rows").as_array().at(row).at("cells").at(key).as_object();
}

std::string display(const json::object& run, size_t row, const std::string& key) {
    return std::string(cell(run, row, key).at("display").as_string());
}

// Usable on filled cells only: a missing cell has no provenance, so `at()` throws on it.
std::string kind(const json::object& run, size_t row, const std::string& key) {
    return std::string(cell(run, row, key).at("provenance").at("source_kind").as_string());
}

// Keeps the order of the warnings, which the tests compare along with the wording.
std::vector<std::string> warnings(const json::object& run) {
    std::vector<std::string> out;
    for (const auto& w : run.at("warnings").as_array()) out.emplace_back(w.as_string());
    return out;
}

// Each chart's bars add up to the number of rows.
void expect_chart_totals(const json::object& run) {
    // Holds for charts that count each row once: 2, 1 and 1 for a run of 4 rows. It does not suit
    // charts of amounts or charts that count a case once per section, so those tests check their
    // bars themselves.
    for (const auto& chart : run.at("charts").as_array()) {
        std::int64_t total = 0;
        for (const auto& point : chart.at("data").as_array()) {
            for (const auto& [key, n] : point.at("values").as_object()) total += n.as_int64();
        }
        EXPECT_EQ(total, static_cast<std::int64_t>(run.at("rows").as_array().size()))
            << json::serialize(chart);
    }
}

// Checks the catalogue as the CFO sees it: nine reports, of which eight can be run, in a fixed
// order.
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
        // Each column has to say where its values come from, and the confirmation mark has to be a
        // real boolean, since `is_bool` rejects a missing value stored as null.
        for (const auto& c : tpl.at("columns").as_array()) {
            EXPECT_FALSE(c.at("source_rule").as_string().empty()) << c.at("key");
            EXPECT_TRUE(c.at("requires_confirmation").is_bool());
        }
        if (tpl.at("runnable").as_bool()) runnable.emplace_back(tpl.at("id").as_string());
    }
    // Comparing the whole list pins the order as well as the choice. The one listed report not
    // named here is not runnable.
    EXPECT_EQ(runnable, (std::vector<std::string>{
                            "cases_by_stage_county", "appearances_next_90_days",
                            "cases_without_current_briefing", "hot_cases",
                            "exposure_by_labor_law_section", "coverage_and_tender_status",
                            "action_items_due_30_days", "documents_awaiting_review"}));
    // The viewer is shut out of the catalogue as well, not just out of running reports.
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
    // The admin alone gets the case without a firm. The user without a firm gets empty reports
    // with status 200, not a refusal. Beta and Delta have no documents, so they appear in no
    // documents set.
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
    // An empty object is accepted as a run without filters, so the demo's cases are covered along
    // with the fixture's.
    const auto eleanor = as_set(row_cases(w.run_ok("cases_by_stage_county", kEleanor, "{}")));
    EXPECT_FALSE(eleanor.count(w.gamma));
    EXPECT_FALSE(eleanor.count(w.delta));
    // For an attorney the check is that each row lies within the firm, since an attorney may see
    // fewer cases than the firm has.
    for (auto id : eleanor) EXPECT_TRUE(w.firm_cases(w.first_firm).count(id)) << id;
    // The CFO's rows must equal the firm's grants exactly: one too few is as wrong as one too
    // many.
    EXPECT_EQ(as_set(row_cases(w.run_ok("cases_by_stage_county", kCfo, "{}"))),
              w.firm_cases(w.first_firm));
    EXPECT_EQ(as_set(row_cases(w.run_ok("cases_by_stage_county", kRuth, "{}"))),
              w.firm_cases(w.second_firm));
    // A subset check again, because a case with nothing to review has no row in this report.
    const auto docs = row_cases(w.run_ok("documents_awaiting_review", kCfo, "{}"));
    for (auto id : docs) EXPECT_TRUE(w.firm_cases(w.first_firm).count(id)) << id;
}

// Reads the cells by row number: 0 is Delta, 1 Alpha, 2 Gamma and 3 Beta. Alpha and Gamma share a
// stage, so their captions decide between them.
TEST(ReportsHttp, CasesByStageOrdersDisplaysAndSourcesEachCell) {
    auto& w = world();
    const auto run = w.run_ok("cases_by_stage_county", kAdmin, kCountyFilter);
    // One county: stage order, then caption.
    EXPECT_EQ(row_cases(run), (std::vector<std::int64_t>{w.delta, w.alpha, w.gamma, w.beta}));
    EXPECT_EQ(run.at("generated_by").as_string(), "Dana Whitfield");
    // The filter went in as "schoharie county" and is reported back in its normalized form.
    EXPECT_EQ(run.at("filters"), (json::value{{"county", "Schoharie"}}));

    // Alpha: the person's county correction, the record's other values, the lead, counsel.
    EXPECT_EQ(display(run, 1, "case"), "Alpha v. Builder Corp.");
    EXPECT_EQ(display(run, 1, "county"), "Schoharie");
    // The correction's new value is what the case holds now, so the person counts as the source,
    // and the cell carries the time of the correction.
    EXPECT_EQ(kind(run, 1, "county"), "user_confirmed");
    EXPECT_EQ(cell(run, 1, "county").at("provenance").at("note"), "Corrected by Marcus Reyes");
    EXPECT_EQ(cell(run, 1, "county").at("provenance").at("as_of"), "2026-02-01T12:00:00Z");
    EXPECT_EQ(display(run, 1, "stage"), "Discovery");
    EXPECT_EQ(kind(run, 1, "stage"), "pipeline");  // the later write replaced the correction
    EXPECT_EQ(display(run, 1, "status"), "In Suit");
    EXPECT_EQ(display(run, 1, "index_number"), "100/2024");
    EXPECT_EQ(display(run, 1, "date_of_loss"), "03/05/2024");
    // A value from the record takes the case's own update time, unlike the corrected county above.
    EXPECT_EQ(cell(run, 1, "date_of_loss").at("provenance").at("as_of"), "2026-03-01T08:00:00Z");
    EXPECT_EQ(display(run, 1, "lead_attorney"), "Eleanor Whitcombe");
    EXPECT_EQ(kind(run, 1, "lead_attorney"), "derived");
    // The counsel row wins over the record's own defense firm. Beta has no such row, so its cell
    // falls back to the record.
    EXPECT_EQ(display(run, 1, "defense_firm"), kFirstFirm);
    EXPECT_EQ(display(run, 3, "defense_firm"), "Record Defense LLP");
    EXPECT_EQ(kind(run, 3, "defense_firm"), "pipeline");
    EXPECT_EQ(run.at("rows").as_array().at(1).at("primary_ref"),
              (json::value{{"kind", "case"}, {"id", w.alpha}}));

    // Beta's gaps, and the gaps of the rest, make the run partial; each is counted.
    EXPECT_TRUE(cell(run, 3, "index_number").at("missing").as_bool());
    // A missing cell leaves `provenance` out altogether, so code reading it must look at `missing`
    // first.
    EXPECT_FALSE(cell(run, 3, "index_number").contains("provenance"));
    EXPECT_EQ(run.at("status"), "partial");
    // Beta lacks both the number and the date, and three cases lack a lead. Gamma and Delta also
    // have no defense firm, but no warning about that column is expected.
    EXPECT_EQ(warnings(run), (std::vector<std::string>{"1 of 4 rows have no Index No.",
                                                       "1 of 4 rows have no Date of loss.",
                                                       "3 of 4 rows have no Lead attorney."}));

    const auto& chart = run.at("charts").as_array().at(0).as_object();
    EXPECT_EQ(chart.at("kind"), "stacked_bar");
    // Only stages that occur are listed, in the order of the stages and not by size or alphabet.
    EXPECT_EQ(chart.at("series"), json::parse(R"([{"key":"pleadings","label":"Pleadings"},
        {"key":"discovery","label":"Discovery"},{"key":"trial","label":"Trial"}])"));
    EXPECT_EQ(chart.at("data"), json::parse(R"([{"label":"Schoharie",
        "values":{"discovery":2,"pleadings":1,"trial":1}}])"));
    expect_chart_totals(run);

    // A filter on stage narrows further; a run without gaps is complete.
    const auto trial = w.run_ok("cases_by_stage_county", kAdmin,
                                R"({"filters":{"county":"Schoharie","case_stage":"pleadings"}})");
    // Both filters apply together; Delta is the county's one case at the pleadings stage.
    EXPECT_EQ(row_cases(trial), (std::vector<std::int64_t>{w.delta}));
    // With a single row the wording turns to the singular: "1 of 1 row has".
    EXPECT_EQ(warnings(trial), (std::vector<std::string>{"1 of 1 row has no Lead attorney."}));
}

// Of Alpha's seven documents four are listed; the sure, the confirmed and the dismissed one are
// not.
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
    // The documents come in the order in which the fixture added them.
    EXPECT_EQ(names,
              (std::vector<std::string>{"failed.pdf", "scan.pdf", "unsure.pdf", "IMG_0042.pdf"}));
    // "scan.pdf" is flagged and also at 41%, and it must show the flag rather than the low
    // confidence, so a document takes one row and one reason.
    EXPECT_EQ(reasons, (std::vector<std::string>{"Processing failed", "Flagged: poor scan",
                                                 "Type below 60%, unconfirmed",
                                                 "Flagged: typed from file name only"}));
    EXPECT_EQ(display(run, 1, "type"), "Complaint");
    EXPECT_EQ(display(run, 1, "confidence"), "41%");
    // The cell shows a whole percentage but also carries the unrounded number, compared here as a
    // double.
    EXPECT_DOUBLE_EQ(cell(run, 1, "confidence").at("confidence").as_double(), 0.41);
    EXPECT_EQ(display(run, 0, "state"), "Attention Required");
    EXPECT_EQ(display(run, 2, "type"), "Bill of Particulars");
    EXPECT_TRUE(cell(run, 3, "type").at("missing").as_bool());
    EXPECT_EQ(run.at("status"), "partial");
    // The document typed from its file name has no confidence either, yet only its missing type is
    // warned about.
    EXPECT_EQ(warnings(run), (std::vector<std::string>{"1 of 4 rows have no Type."}));

    const auto& chart = run.at("charts").as_array().at(0).as_object();
    EXPECT_EQ(chart.at("kind"), "bar");
    // The bars follow an order of their own, with failures first and low confidence last, which
    // differs from the order of the rows above.
    std::vector<std::string> bars;
    for (const auto& p : chart.at("data").as_array()) bars.emplace_back(p.at("label").as_string());
    EXPECT_EQ(bars,
              (std::vector<std::string>{"Processing failed", "Flagged: typed from file name only",
                                        "Flagged: poor scan", "Type below 60%, unconfirmed"}));
    expect_chart_totals(run);
}

// Tries each filter that should be refused and checks the exact message, then the window's two
// limits.
TEST(ReportsHttp, BadFiltersAre422AndLoseNothing) {
    auto& w = world();
    struct Case {
        std::string report, body, detail;
    };
    // `window_days` is unknown to the first report but valid for the appearances report, so
    // filters are judged per report. 0 and 366 lie just outside the range, and "30" and 7.5 are a
    // string and a fraction where a whole number is needed.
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
    // Counts the logged runs of the whole store. The service is shared with other tests, so only
    // the difference from `runs_before` means anything.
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
    // A refused request leaves no entry in the log of runs.
    EXPECT_EQ(count_runs(), runs_before);
    // The window's bounds themselves are accepted.
    for (const auto* days : {"1", "365"}) {
        // The smallest and the largest window are put into the body as bare numbers, since a
        // quoted number is refused.
        const auto r = w.run("appearances_next_90_days", kEleanor,
                             std::string(R"({"filters":{"window_days":)") + days + "}}");
        EXPECT_EQ(r.status, 200) << r.body;
    }
}

// A report that has no source for its data says what it is waiting for, while an id that names no
// report gets a plain 404.
TEST(ReportsHttp, ReportsWithoutADataBuilderAre501AndAnUnknownOneIs404) {
    auto& w = world();
    const auto spend = w.run("defense_spend_budget", kCfo);
    EXPECT_NE(json::parse(spend.body).at("detail").as_string().find("billing export"),
              std::string::npos);
    const auto unknown = w.run("no_such_report", kCfo);
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(json::parse(unknown.body).at("detail"), "Report not found");
}

// One entry for each row of the run. A gap becomes "<missing>" so that it cannot be mistaken for a
// cell whose display is the word "None", which some reports show as a real answer.
std::vector<std::string> column(const json::object& run, const std::string& key) {
    std::vector<std::string> out;
    for (size_t i = 0; i < run.at("rows").as_array().size(); ++i) {
        const auto& c = cell(run, i, key);
        out.push_back(c.at("missing").as_bool() ? "<missing>"
                                                : std::string(c.at("display").as_string()));
    }
    return out;
}

// Roles × the intelligence reports: the cases of the fixture county each one lists.
TEST(ReportsHttp, IntelligenceReportsListOnlyTheCallersCases) {
    auto& w = world();
    struct Case {
        std::string report;
        std::set<std::int64_t> admin, eleanor, sofia;
    };
    // The sets follow from the fixture: Beta's briefing is current, so it is not in the second
    // report; Alpha and Beta are the two marked as priority; coverage facts exist for Alpha alone;
    // and Delta turns up only where a case needs no data to be listed.
    const std::vector<Case> table = {
        {"appearances_next_90_days", {w.alpha, w.beta, w.gamma}, {w.alpha, w.beta}, {w.gamma}},
        {"cases_without_current_briefing", {w.alpha, w.gamma, w.delta}, {w.alpha}, {w.gamma}},
        {"hot_cases", {w.alpha, w.beta}, {w.alpha, w.beta}, {}},
        {"exposure_by_labor_law_section",
         {w.alpha, w.beta, w.gamma, w.delta},
         {w.alpha, w.beta},
         {w.gamma}},
        {"coverage_and_tender_status", {w.alpha}, {w.alpha}, {}},
        {"action_items_due_30_days", {w.alpha, w.gamma}, {w.alpha}, {w.gamma}},
    };
    for (const auto& c : table) {
        EXPECT_EQ(as_set(row_cases(w.run_ok(c.report, kAdmin, kCountyFilter))), c.admin)
            << c.report;
        EXPECT_EQ(as_set(row_cases(w.run_ok(c.report, kEleanor, kCountyFilter))), c.eleanor)
            << c.report;
        EXPECT_EQ(as_set(row_cases(w.run_ok(c.report, kSofia, kCountyFilter))), c.sofia)
            << c.report;
        // Run without the county filter, so a user of no firm is shown to get nothing from any
        // county.
        EXPECT_TRUE(row_cases(w.run_ok(c.report, kNoFirm, "{}")).empty()) << c.report;
        // Over every case the attorney sees, never another firm's.
        for (auto id : row_cases(w.run_ok(c.report, kEleanor, "{}"))) {
            EXPECT_TRUE(w.firm_cases(w.first_firm).count(id)) << c.report << " " << id;
        }
        EXPECT_EQ(w.run(c.report, kViewer).status, 403) << c.report;
    }
}

// Uses the fixture's relative dates, so the days left are fixed numbers whatever day the test
// runs.
TEST(ReportsHttp, AppearancesInTheWindowWithTheirBriefingStateAndAPassedDateWarned) {
    auto& w = world();
    const auto run = w.run_ok("appearances_next_90_days", kAdmin, kCountyFilter);
    // A row is an event and not a case: Alpha comes twice, with its appearance on day 10 and its
    // trial on day 40. Beta's past appearance has no row, just the warning checked below.
    EXPECT_EQ(row_cases(run), (std::vector<std::int64_t>{w.gamma, w.alpha, w.beta, w.alpha}));
    EXPECT_EQ(column(run, "event"),
              (std::vector<std::string>{"Appearance", "Appearance", "Trial", "Trial"}));
    EXPECT_EQ(column(run, "days_until"), (std::vector<std::string>{"3", "10", "20", "40"}));
    // The briefing's state belongs to the case, so both of Alpha's rows say the same. The 6 leaves
    // out the dismissed document.
    EXPECT_EQ(column(run, "briefing"),
              (std::vector<std::string>{"None", "Stale — 6 new documents", "Current",
                                        "Stale — 6 new documents"}));
    EXPECT_EQ(display(run, 1, "court_part"), "Supreme Court, Part 12");
    EXPECT_EQ(display(run, 1, "judge"), "Hon. Ada Park");
    const auto iso = World::day(10);
    // Rebuilds the expected display from the stored form: "2026-12-01" gives "12/01/2026".
    EXPECT_EQ(display(run, 1, "date"),
              iso.substr(5, 2) + "/" + iso.substr(8, 2) + "/" + iso.substr(0, 4));
    EXPECT_EQ(kind(run, 1, "date"), "pipeline");
    EXPECT_EQ(kind(run, 1, "days_until"), "derived");
    EXPECT_EQ(kind(run, 1, "briefing"), "derived");
    // No column gap is reported here; the warning about the passed date is enough to make the run
    // partial.
    EXPECT_EQ(run.at("status"), "partial");
    EXPECT_EQ(warnings(run),
              (std::vector<std::string>{"1 case has a next appearance already past — update "
                                        "the case record from the docket"}));
    const auto& chart = run.at("charts").as_array().at(0).as_object();
    EXPECT_EQ(chart.at("id"), "events_per_week");
    expect_chart_totals(run);

    const auto near = w.run_ok("appearances_next_90_days", kAdmin,
                               R"({"filters":{"county":"Schoharie","window_days":15}})");
    // A window of 15 days keeps days 3 and 10 and drops the trials on days 20 and 40.
    EXPECT_EQ(row_cases(near), (std::vector<std::int64_t>{w.gamma, w.alpha}));
    EXPECT_EQ(near.at("filters"), json::parse(R"({"county":"Schoharie","window_days":15})"));
    expect_chart_totals(near);
}

// Lists cases never briefed as well as those whose briefing is older than their documents.
TEST(ReportsHttp, CasesWithoutACurrentBriefingSoonestFirst) {
    auto& w = world();
    const auto run = w.run_ok("cases_without_current_briefing", kAdmin, kCountyFilter);
    // Ordered by the next appearance: day 3, then day 10, then Delta, which has no date and goes
    // last. Beta's briefing is current, so it is not listed.
    EXPECT_EQ(row_cases(run), (std::vector<std::int64_t>{w.gamma, w.alpha, w.delta}));
    EXPECT_EQ(column(run, "state"), (std::vector<std::string>{"None", "Stale", "None"}));
    // Without a briefing every document counts as new, so Gamma shows its one document. Delta has
    // none and shows 0, which is a value and not a gap.
    EXPECT_EQ(column(run, "new_documents"), (std::vector<std::string>{"1", "6", "0"}));
    EXPECT_EQ(column(run, "last_briefing"),
              (std::vector<std::string>{"<missing>", "04/01/2026", "<missing>"}));
    EXPECT_EQ(column(run, "last_intake"),
              (std::vector<std::string>{"04/07/2026", "04/07/2026", "<missing>"}));
    EXPECT_EQ(kind(run, 1, "new_documents"), "derived");
    EXPECT_EQ(run.at("status"), "partial");
    EXPECT_EQ(warnings(run), (std::vector<std::string>{"2 of 3 rows have no Lead attorney."}));
}

// Alpha carries an analysis, a tender and open items; Beta has none of them, so it shows what the
// report does with an empty case.
TEST(ReportsHttp, HotCasesCarryAnalysisTenderAndCountsAndAMissingEvaluationIsWarned) {
    auto& w = world();
    const auto run = w.run_ok("hot_cases", kAdmin, kCountyFilter);
    EXPECT_EQ(row_cases(run), (std::vector<std::int64_t>{w.alpha, w.beta}));
    EXPECT_EQ(column(run, "s240"), (std::vector<std::string>{"Disputed", "<missing>"}));
    EXPECT_EQ(kind(run, 0, "s240"), "derived");
    // Made from the normalized tender date and from the absence of any fact about a response.
    EXPECT_EQ(display(run, 0, "tender"), "Tendered 03/01/2026 — no response");
    EXPECT_EQ(kind(run, 0, "tender"), "document");
    // The source note names the file and page of the fact, and the confidence below is that of the
    // tender date and not of the other coverage facts.
    EXPECT_EQ(cell(run, 0, "tender").at("provenance").at("note"), "sure.pdf, page 2");
    EXPECT_DOUBLE_EQ(cell(run, 0, "tender").at("confidence").as_double(), 0.85);
    EXPECT_EQ(column(run, "new_since_briefing"), (std::vector<std::string>{"6", "0"}));
    // Counts all of Alpha's open items, including the one 60 days away that the report of items
    // due leaves out.
    EXPECT_EQ(column(run, "open_action_items"), (std::vector<std::string>{"3", "0"}));
    EXPECT_EQ(run.at("status"), "partial");
    // Warnings about empty columns come first and the one about missing evaluations last.
    EXPECT_EQ(warnings(run),
              (std::vector<std::string>{"1 of 2 rows have no §240(1) state.",
                                        "1 of 2 rows have no Lead attorney.",
                                        "1 case has no evaluation yet — run Update Intelligence"}));
}

// Lists every case of the county, evaluated or not, but charts only the one that has an analysis.
TEST(ReportsHttp, ExposureBySectionChartsTheEvaluatedCases) {
    auto& w = world();
    const auto run = w.run_ok("exposure_by_labor_law_section", kAdmin, kCountyFilter);
    // Ordered by caption, so Delta comes before Gamma here, unlike in the reports ordered by date.
    EXPECT_EQ(row_cases(run), (std::vector<std::int64_t>{w.alpha, w.beta, w.delta, w.gamma}));
    EXPECT_EQ(display(run, 0, "s240"), "Disputed");
    EXPECT_EQ(display(run, 0, "s241"), "Evidence Present");
    EXPECT_EQ(display(run, 0, "s200"), "Not Applicable");
    // Names the section whose evidence is disputed; the other two sections are in other states and
    // are not mentioned.
    EXPECT_EQ(display(run, 0, "triable_issue"), "Disputed: §240(1)");
    // Shows the normalized number with a unit and not the document's wording, "twelve feet".
    EXPECT_EQ(display(run, 0, "height"), "12 ft");
    EXPECT_EQ(kind(run, 0, "height"), "document");
    EXPECT_EQ(cell(run, 0, "height").at("provenance").at("note"), "sure.pdf, page 3");
    EXPECT_EQ(display(run, 0, "record_status"), "Not sealed");
    EXPECT_EQ(kind(run, 0, "record_status"), "pipeline");
    EXPECT_EQ(run.at("status"), "partial");
    const auto warned = warnings(run);
    // The other three cases have no analysis. This warning follows those about empty columns, so
    // it is read from the end of the list.
    EXPECT_EQ(warned.back(), "3 cases have no evaluation yet — run Update Intelligence");
    // One bar per section; each counts the evaluated cases once.
    const auto& chart = run.at("charts").as_array().at(0).as_object();
    EXPECT_EQ(chart.at("kind"), "stacked_bar");
    // The bars are sections and not cases, so they do not add up to the four rows and
    // `expect_chart_totals` cannot be used.
    ASSERT_EQ(chart.at("data").as_array().size(), 3u);
    for (const auto& point : chart.at("data").as_array()) {
        std::int64_t total = 0;
        for (const auto& [key, n] : point.at("values").as_object()) total += n.as_int64();
        EXPECT_EQ(total, 1) << json::serialize(point);
    }
    EXPECT_EQ(chart.at("data").as_array().at(0).at("values").at("disputed"), 1);
}

// Alpha is the one case with coverage facts; cases without them are left out of the report and not
// shown with empty cells.
TEST(ReportsHttp, CoverageShowsPolicyFactsAndTheOutstandingTender) {
    auto& w = world();
    const auto run = w.run_ok("coverage_and_tender_status", kAdmin, kCountyFilter);
    // Stops the test if the row is not there, since all the checks that follow read row 0.
    ASSERT_EQ(row_cases(run), (std::vector<std::int64_t>{w.alpha}));
    EXPECT_EQ(display(run, 0, "carrier"), "Acme Casualty Co.");
    EXPECT_EQ(kind(run, 0, "carrier"), "document");
    EXPECT_EQ(display(run, 0, "deductible"), "$25,000");
    EXPECT_EQ(display(run, 0, "tender_date"), "03/01/2026");
    // "None" is an answer worked out from the facts and not a missing cell, which is why the run
    // can still be complete.
    EXPECT_EQ(display(run, 0, "response"), "None");
    EXPECT_EQ(kind(run, 0, "response"), "derived");
    // The tender date is fixed while today moves on, so the exact number changes from day to day
    // and the test asks only for a positive one. `stoll` throws if the cell holds no number.
    const auto outstanding = std::stoll(display(run, 0, "days_outstanding"));
    EXPECT_GT(outstanding, 0);
    EXPECT_EQ(kind(run, 0, "days_outstanding"), "derived");
    EXPECT_EQ(run.at("status"), "complete");
    const auto& outcomes = run.at("charts").as_array().at(0).as_object();
    EXPECT_EQ(outcomes.at("id"), "tenders_by_outcome");
    // Outcomes that did not occur stay in the chart with 0, so its bars are the same for every
    // run.
    EXPECT_EQ(outcomes.at("data"), json::parse(R"([{"label":"Reserved","values":{"tenders":0}},
        {"label":"Disclaimed","values":{"tenders":0}},{"label":"None","values":{"tenders":1}}])"));
    const auto& deductibles = run.at("charts").as_array().at(1).as_object();
    // The bar is an amount of money, 25000 from the normalized value, and not a count of rows.
    EXPECT_EQ(deductibles.at("data"),
              json::parse(R"([{"label":"Acme Casualty Co.","values":{"deductible":25000}}])"));
}

// Of the five items three remain: the completed one and the one 60 days away are left out.
TEST(ReportsHttp, ActionItemsDueOverdueFirstWithoutCompletedOrFarOffOnes) {
    auto& w = world();
    const auto run = w.run_ok("action_items_due_30_days", kAdmin, kCountyFilter);
    // Ordered by deadline: day -3, day 1 and day 5. Priority does not decide, since the first two
    // are both high.
    EXPECT_EQ(column(run, "action"),
              (std::vector<std::string>{"Serve discovery responses", "Gamma motion",
                                        "Notice deposition"}));
    EXPECT_EQ(column(run, "status"), (std::vector<std::string>{"Overdue", "Open", "Open"}));
    // "Overdue" is worked out from the deadline and so is derived, while "Open" is the status as
    // stored.
    EXPECT_EQ(kind(run, 0, "status"), "derived");
    EXPECT_EQ(kind(run, 1, "status"), "pipeline");
    EXPECT_EQ(column(run, "priority"), (std::vector<std::string>{"High", "High", "Medium"}));
    EXPECT_EQ(run.at("status"), "partial");
    EXPECT_EQ(warnings(run), (std::vector<std::string>{"1 of 3 rows have no Lead attorney."}));
}

// Compares one response with the row it left in the log of runs, then repeats the run to see what
// may differ.
TEST(ReportsHttp, EveryRunIsLoggedWithWhoWhatAndTheDigestOfTheResult) {
    auto& w = world();
    // Uses `run` and not `run_ok` because the digest below needs the body exactly as it was sent.
    const auto r = w.run("cases_by_stage_county", kCfo, kCountyFilter);
    ASSERT_EQ(r.status, 200);
    const auto run = json::parse(r.body).as_object();
    const std::string run_id(run.at("run_id").as_string());
    // The pattern of a random (version 4) UUID: the third group starts with 4 and the fourth with
    // 8, 9, a or b.
    EXPECT_TRUE(std::regex_match(
        run_id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    auto st = w.db.prepare(
        "SELECT template_id, user_id, filters_json, status, row_count, result_sha256, "
        "generated_at FROM report_runs WHERE run_id = ?");
    st.bind(1, run_id);
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.get_text(0), "cases_by_stage_county");
    EXPECT_EQ(st.get_int(1), w.user_column(kCfo, "id"));
    // The log holds the normalized filter and not the text the caller typed.
    EXPECT_EQ(json::parse(st.get_text(2)), (json::value{{"county", "Schoharie"}}));
    EXPECT_EQ(st.get_text(3), "partial");
    // Two rows, Alpha and Beta: the log counts what this caller got and not all the cases of the
    // county.
    EXPECT_EQ(st.get_int(4), 2);
    // Hashed over the raw body; parsing and writing it out again could change the bytes and with
    // them the digest.
    EXPECT_EQ(st.get_text(5), merid::server::util::sha256_hex(r.body));
    EXPECT_EQ(st.get_text(6), run.at("generated_at").as_string());

    // Two runs of the same store give the same rows in the same order, under new run ids.
    const auto again = w.run_ok("cases_by_stage_county", kCfo, kCountyFilter);
    EXPECT_NE(again.at("run_id"), run.at("run_id"));
    // Only the rows are compared, since the run id differs and the time may differ too. Array
    // comparison covers their order as well.
    EXPECT_EQ(again.at("rows"), run.at("rows"));
}

}  // namespace
