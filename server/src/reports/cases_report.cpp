/*
 * Builds the report of cases by county and stage: one row per case, and a stacked chart that
 * counts the same cases. The cases, corrections, lead attorneys and defense counsel are read under
 * one access scope and joined in memory by case id. Each cell carries its source, so a reader can
 * tell a person's correction from the case record. The entries are sorted before the chart is
 * built, because the chart groups counties by comparing neighbours.
 */
#include <algorithm>
#include <array>

#include "auth/access.hpp"
#include "reports/builders.hpp"
#include "reports/format.hpp"
#include "reports/store.hpp"

namespace merid::server::reports {

namespace {

// This order drives both the row sort and the chart's series. A stage spelled differently here
// than in the record counts as unknown.
constexpr std::array<std::string_view, 7> kStageOrder = {
    "pre_suit", "pleadings", "discovery", "depositions", "dispositive_motions",
    "trial",    "resolved"};
constexpr const char* kNoStage = "no_stage";

// Gives the position in kStageOrder, so "discovery" is 2. A missing or unknown stage, and the
// "no_stage" key, give 7 and sort after the real stages.
size_t stage_rank(const std::optional<std::string>& stage) {
    for (size_t i = 0; i < kStageOrder.size(); ++i) {
        if (stage && *stage == kStageOrder[i]) return i;
    }
    return kStageOrder.size();
}

using Corrections = std::map<std::pair<std::int64_t, std::string>, Correction>;

// A case-record field: the latest correction when a person made one, else the record.
Cell record_field(const Corrections& corrections, const CaseFacts& k, const std::string& field,
                  const std::optional<std::string>& stored,
                  std::optional<std::string> (*show)(const std::string&)) {
    if (const auto it = corrections.find({k.id, field}); it != corrections.end()) {
        // A later write that was not a correction replaced what the person set.
        const auto& fix = it->second;
        // The correction counts only while the record still holds its value. If a person set
        // "Kings" and the record now says "Queens", `display` stays empty and the code below shows
        // "Queens" as coming from the case record.
        const auto display = stored && *stored == fix.value ? show(fix.value) : std::nullopt;
        if (display) {
            return value_cell(
                *display,
                source("user_confirmed", "Corrected by " + fix.by.value_or("a person"), fix.at));
        }
    }
    if (!stored) return missing_cell();
    const auto display = show(*stored);
    // `show` can reject a stored value, such as a blank one, and the cell is then marked missing
    // instead of showing an empty text.
    if (!display) return missing_cell();
    return value_cell(*display, source("pipeline", "Case record", k.updated_at));
}

// Empty text, or text of only spaces and tabs, counts as no value. Anything else is returned
// unchanged, with its outer blanks.
std::optional<std::string> as_text(const std::string& v) {
    if (v.find_first_not_of(" \t") == std::string::npos) return std::nullopt;
    return v;
}
std::optional<std::string> as_words(const std::string& v) {
    if (!as_text(v)) return std::nullopt;
    return title_words(v);
}
std::optional<std::string> as_date(const std::string& v) {
    return us_date(v);
}

}  // namespace

void build_cases_by_stage(store::Connection& c, const http::Principal& who, const Filters& f,
                          ReportRun& run) {
    const auto scope = auth::case_scope(who, "c");
    auto cases = report_cases(c, scope, f);
    const auto corrections = latest_corrections(c, scope);
    const auto leads = lead_attorneys(c, scope);
    const auto counsel = defense_counsel(c, scope);

    // Each case with its effective county and stage, which the order and the chart use.
    struct Entry {
        Row row;
        std::string county_label;
        std::optional<std::string> stage;
        std::string caption;
    };
    std::vector<Entry> entries;
    for (const auto& k : cases) {
        Row row;
        row.row_id = "case-" + std::to_string(k.id);
        row.primary_ref = {"case", k.id};
        row.cells["case"] = record_field(corrections, k, "case_caption", k.caption, as_text);
        row.cells["index_number"] =
            record_field(corrections, k, "nyscef_index_number", k.index_number, as_text);
        row.cells["county"] = record_field(corrections, k, "county", k.county, as_text);
        row.cells["stage"] = record_field(corrections, k, "case_stage", k.stage, as_words);
        row.cells["status"] = record_field(corrections, k, "case_status", k.status, as_words);
        row.cells["date_of_loss"] =
            record_field(corrections, k, "accident_date", k.accident_date, as_date);
        if (const auto it = leads.find(k.id); it != leads.end()) {
            row.cells["lead_attorney"] = value_cell(
                it->second.name, source("derived", "Lead on the case team", it->second.since));
        } else {
            row.cells["lead_attorney"] = missing_cell();
        }
        // The counsel list comes first, and the firm in the case record is used only when that
        // list is absent or empty.
        if (const auto it = counsel.find(k.id); it != counsel.end() && !it->second.empty()) {
            const auto& firms = it->second;
            std::string shown = firms.front();
            // Three firms show as the first one's name followed by " +2 more".
            if (firms.size() > 1) shown += " +" + std::to_string(firms.size() - 1) + " more";
            row.cells["defense_firm"] =
                value_cell(shown, source("derived", "Defense counsel of record"));
        } else if (k.defense_firm && as_text(*k.defense_firm)) {
            row.cells["defense_firm"] =
                value_cell(*k.defense_firm, source("pipeline", "Case record", k.updated_at));
        } else {
            row.cells["defense_firm"] = missing_cell();
        }

        Entry e;
        // `county` refers into `row`, so the label and the caption must be copied before `row` is
        // moved into the entry.
        const auto& county = row.cells["county"];
        e.county_label = county.missing ? "No county" : county.display;
        e.stage = k.stage;  // corrections write the column, so it holds the effective stage
        e.caption = row.cells["case"].display;
        e.row = std::move(row);
        entries.push_back(std::move(e));
    }

    // Counties alphabetically ("No county" last), then stage order, caption, id.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        // Tests the missing flag and not the label, since "No county" would otherwise sort among
        // the names under N.
        const bool a_none = a.row.cells.at("county").missing;
        const bool b_none = b.row.cells.at("county").missing;
        if (a_none != b_none) return b_none;
        if (a.county_label != b.county_label) return a.county_label < b.county_label;
        const auto ra = stage_rank(a.stage), rb = stage_rank(b.stage);
        if (ra != rb) return ra < rb;
        if (a.caption != b.caption) return a.caption < b.caption;
        // The id settles cases alike in everything else, so the order does not depend on how the
        // store returned them.
        return a.row.primary_ref.id < b.row.primary_ref.id;
    });

    Chart chart{"cases_by_county_stage", "Cases per county by stage", "stacked_bar", {}, {}};
    std::vector<std::string> stage_keys;
    for (const auto& e : entries) {
        // A stage outside kStageOrder is counted under "no_stage", together with cases that have
        // none.
        const std::string key =
            e.stage && stage_rank(e.stage) < kStageOrder.size() ? *e.stage : kNoStage;
        if (std::find(stage_keys.begin(), stage_keys.end(), key) == stage_keys.end()) {
            stage_keys.push_back(key);
        }
        // Comparing with the last point is enough, because the sort put the cases of one county
        // next to each other. Without that order a county could get several bars.
        if (chart.data.empty() || chart.data.back().label != e.county_label) {
            chart.data.push_back({e.county_label, {}});
        }
        ++chart.data.back().values[key];
    }
    // The keys were collected in the order the counties met them, so they are put into stage order
    // here, with "no_stage" last.
    std::sort(stage_keys.begin(), stage_keys.end(),
              [](const auto& a, const auto& b) { return stage_rank(a) < stage_rank(b); });
    for (const auto& key : stage_keys) {
        chart.series.push_back({key, key == kNoStage ? "No stage" : title_words(key)});
    }
    // Gives every county a value for each series. If Kings has only trial cases and Queens only
    // discovery ones, each gets a 0 for the other's stage; counts already there are kept.
    for (auto& point : chart.data) {
        for (const auto& key : stage_keys) point.values.try_emplace(key, 0);
    }

    // The rows are moved out only now, after the sort has read their cells and ids.
    for (auto& e : entries) run.rows.push_back(std::move(e.row));
    run.charts.push_back(std::move(chart));
}

}  // namespace merid::server::reports
