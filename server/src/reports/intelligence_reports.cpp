// The reports that read case intelligence: appearances with their briefing state, cases
// without a current briefing, hot cases, Labor Law exposure, coverage and tenders, and action
// items coming due.

#include <algorithm>
#include <charconv>
#include <chrono>

#include "auth/access.hpp"
#include "reports/builders.hpp"
#include "reports/format.hpp"
#include "reports/store.hpp"

namespace merid::server::reports {

namespace json = boost::json;

namespace {

using Days = std::chrono::sys_days;

// The date of a "YYYY-MM-DD…" value; nothing when it is not one.
std::optional<Days> day_of(std::string_view iso) {
    // Checks the separators by position first, so the three number fields below sit at fixed
    // offsets. Text after the tenth character, such as a time, is ignored.
    if (iso.size() < 10 || iso[4] != '-' || iso[7] != '-') return std::nullopt;
    int y = 0;
    unsigned m = 0, d = 0;
    // Succeeds only when the whole field is digits that fit: "0a" stops at the "a", the end
    // pointer does not match, and the value is refused.
    const auto num = [](std::string_view s, auto& out) {
        const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
        return r.ec == std::errc() && r.ptr == s.data() + s.size();
    };
    if (!num(iso.substr(0, 4), y) || !num(iso.substr(5, 2), m) || !num(iso.substr(8, 2), d)) {
        return std::nullopt;
    }
    const std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{m},
                                          std::chrono::day{d}};
    // The fields may be numeric and still name no real day; "2024-02-30" is refused here.
    if (!ymd.ok()) return std::nullopt;
    return Days(ymd);
}

// Inverse of day_of, used to feed a computed day back into us_date or a store query that takes
// text. The zero padding matters, because us_date cuts the text at fixed positions.
std::string iso_of(Days d) {
    const std::chrono::year_month_day ymd{d};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return buf;
}

// Dereferences without a test, so it relies on the store's clock text starting with a valid date.
// Each builder that needs the day reads it once and passes it on, so all rows of one run are
// measured from the same day.
Days today() {
    return *day_of(store::now_iso());
}

// Signed: positive when the second day is later, 0 for the same day. Swapping the arguments flips
// the sign, so callers pass today first for days ahead and the tender first for days elapsed.
std::int64_t days_between(Days from, Days to) {
    return (to - from).count();
}

// Gives the plain text used as a sort key. The visible cell is made by caption_cell, which treats
// an absent caption as missing instead.
std::string caption_of(const std::optional<std::string>& caption) {
    return caption.value_or("");
}

// An empty caption counts as missing, so the report does not show a blank that looks like a value.
Cell caption_cell(const std::optional<std::string>& caption, const std::string& at) {
    if (!caption || caption->empty()) return missing_cell();
    return value_cell(*caption, source("pipeline", "Case record", at));
}

// Looks the lead up in a map loaded once per report, which avoids a query for each case. The
// source time is the assignment's start, not a time from the case record.
Cell lead_cell(const std::map<std::int64_t, Assignment>& leads, std::int64_t case_id) {
    const auto it = leads.find(case_id);
    if (it == leads.end()) return missing_cell();
    return value_cell(it->second.name,
                      source("derived", "Lead on the case team", it->second.since));
}

// Gives a missing cell both for no value and for text that is not a date, so a malformed date is
// never shown raw.
Cell date_cell(const std::optional<std::string>& iso, const std::string& note,
               const std::optional<std::string>& at) {
    if (!iso) return missing_cell();
    const auto shown = us_date(*iso);
    if (!shown) return missing_cell();
    return value_cell(*shown, source("pipeline", note, at));
}

// The next appearance or trial date still to come, the sooner of the two.
std::optional<std::string> next_date(const CaseIntel& k, Days now) {
    std::optional<std::string> best;
    for (const auto& d : {k.next_appearance, k.trial_date}) {
        const auto day = d ? day_of(*d) : std::nullopt;
        // A date of today still counts as coming. With today at 2025-03-10, an appearance on
        // 2025-03-01 and a trial on 2025-06-02, the appearance is skipped and the trial is
        // returned.
        if (!day || *day < now) continue;
        // Keeps only the date part, so the results can be compared as text in sort_by_next_date.
        // On equal days the appearance stays, as the comparison is strict.
        if (!best || *day < *day_of(*best)) best = d->substr(0, 10);
    }
    return best;
}

// The dereference of us_date relies on it accepting every date that day_of accepted inside
// next_date.
Cell next_date_cell(const CaseIntel& k, Days now) {
    const auto d = next_date(k, now);
    if (!d) return missing_cell();
    return value_cell(*us_date(*d), source("pipeline", "Case record", k.updated_at));
}

std::string documents_word(std::int64_t n) {
    return std::to_string(n) + (n == 1 ? " new document" : " new documents");
}

// The briefing's state: none, stale by the documents received after it, or current.
Cell briefing_cell(const CaseIntel& k) {
    // Tested before the document count, so a case never briefed reads "None" however many
    // documents it has.
    if (!k.last_briefing) {
        return value_cell("None", source("pipeline", "No briefing of the case yet"));
    }
    if (k.documents_since_briefing > 0) {
        // For example "Stale — 1 new document" or "Stale — 3 new documents". The source note names
        // the briefing's date and falls back to the stored text when that is not a date.
        return value_cell("Stale — " + documents_word(k.documents_since_briefing),
                          source("derived",
                                 "Documents received after the latest briefing of " +
                                     us_date(*k.last_briefing).value_or(*k.last_briefing),
                                 k.last_briefing));
    }
    return value_cell("Current", source("pipeline", "No document arrived after the latest briefing",
                                        k.last_briefing));
}

// A fact as a cell: the document it was read from, its page and confidence.
Cell fact_cell(const FactRow& f, const std::string& display) {
    // The caller chooses the display text, such as a formatted amount, while the source and
    // confidence remain those of the stored fact.
    return value_cell(
        display, source("document", f.filename + ", page " + std::to_string(f.page), f.created_at),
        f.confidence);
}

// The index holds one fact for a case and key. The pointer refers into that index, so it is valid
// only while the builder's own copy lives; null means no such fact.
const FactRow* find_fact(const FactIndex& facts, std::int64_t case_id, const std::string& key) {
    const auto it = facts.find({case_id, key});
    return it == facts.end() ? nullptr : &it->second;
}

// The evidence state the case's analysis found for a Labor Law section.
std::optional<std::string> section_state(const CaseIntel& k, const std::string& section) {
    if (!k.section_states) return std::nullopt;
    const auto it = k.section_states->find(section);
    if (it == k.section_states->end()) return std::nullopt;
    return it->second;
}

Cell section_cell(const CaseIntel& k, const std::string& section) {
    const auto state = section_state(k, section);
    if (!state) return missing_cell();
    return value_cell(
        title_words(*state),
        source("derived", "Labor Law analysis of the case's extracted facts (§" + section + ")",
               k.analysis_built_at));
}

std::string no_evaluation_warning(std::int64_t n) {
    return std::to_string(n) + (n == 1 ? " case has" : " cases have") +
           " no evaluation yet — run Update Intelligence";
}

// Soonest next date first (none last), then caption, then id.
template <class Entry>
void sort_by_next_date(std::vector<Entry>& entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        // When just one of the two has a date, that one goes first; the later tests then see
        // either two dates or none.
        if (a.next.has_value() != b.next.has_value()) return a.next.has_value();
        // Both are "YYYY-MM-DD" text cut by next_date, so comparing them as strings gives date
        // order.
        if (a.next && *a.next != *b.next) return *a.next < *b.next;
        if (a.caption != b.caption) return a.caption < b.caption;
        return a.row.primary_ref.id < b.row.primary_ref.id;
    });
}

// The prefix keeps row ids apart when one case yields two rows, as "appearance-12" and "trial-12"
// do.
Row case_row(const std::string& prefix, std::int64_t case_id) {
    Row row;
    row.row_id = prefix + std::to_string(case_id);
    row.primary_ref = {"case", case_id};
    return row;
}

}  // namespace

// Makes up to two rows per case, one for the next appearance and one for the trial, then sorts
// them, groups them by week for the chart and warns about appearances already past. The row cells
// are filled before sorting, and the rows are moved out only after it, because the sort reads the
// case id from them.
void build_appearances(store::Connection& c, const http::Principal& who, const Filters& f,
                       ReportRun& run) {
    const auto scope = auth::case_scope(who, "c");
    const auto cases = intel_cases(c, scope, f);
    const auto now = today();
    // The window includes both ends: with today at 2025-03-10 and the default of 90 days, the last
    // day listed is 2025-06-08.
    const auto until = now + std::chrono::days(f.window_days.value_or(90));

    struct Entry {
        Row row;
        Days day;
        int event_rank = 0;
        std::string caption;
    };
    std::vector<Entry> entries;
    std::int64_t past = 0;
    for (const auto& k : cases) {
        // Holds pointers so the optional strings are not copied. The position in the array is also
        // the rank used for the row prefix and the sort: 0 for the appearance, 1 for the trial.
        const std::pair<const std::optional<std::string>*, const char*> events[] = {
            {&k.next_appearance, "Appearance"}, {&k.trial_date, "Trial"}};
        for (int rank = 0; rank < 2; ++rank) {
            const auto& [value, label] = events[rank];
            const auto day = *value ? day_of(**value) : std::nullopt;
            if (!day) continue;
            // Runs before the window test, so a passed appearance is counted for the warning
            // however long ago it was.
            if (*day < now) {
                if (rank == 0) ++past;  // a passed trial date is history; a passed appearance
                continue;               // means the record was not updated
            }
            if (*day > until) continue;
            Entry e{case_row(rank == 0 ? "appearance-" : "trial-", k.id), *day, rank,
                    caption_of(k.caption)};
            auto& cells = e.row.cells;
            cells["date"] = date_cell(**value, "Case record", k.updated_at);
            cells["event"] = value_cell(label, source("pipeline", "Case record", k.updated_at));
            cells["case"] = caption_cell(k.caption, k.updated_at);
            std::string court = k.court.value_or("");
            if (k.ias_part && !k.ias_part->empty()) {
                // The record holds "12" (shown "Part 12") or a name such as "IAS Part 12".
                const bool named = k.ias_part->find("Part") != std::string::npos;
                // With a court and "12" this gives the court followed by ", Part 12"; with no
                // court it gives "Part 12" alone. A value that already contains "Part" is added
                // unchanged.
                court +=
                    (court.empty() ? "" : ", ") + (named ? "" : std::string("Part ")) + *k.ias_part;
            }
            cells["court_part"] =
                court.empty() ? missing_cell()
                              : value_cell(court, source("pipeline", "Case record", k.updated_at));
            cells["judge"] =
                k.judge && !k.judge->empty()
                    ? value_cell(*k.judge, source("pipeline", "Case record", k.updated_at))
                    : missing_cell();
            // An event today shows 0, since passed days were skipped above and the value cannot be
            // negative.
            cells["days_until"] = value_cell(
                std::to_string(days_between(now, *day)),
                source("derived", "Calendar days from " + *us_date(iso_of(now)) + " to the date"));
            cells["briefing"] = briefing_cell(k);
            entries.push_back(std::move(e));
        }
    }
    // The caption and id settle ties, so the same data gives the same order on each run.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.day != b.day) return a.day < b.day;
        if (a.event_rank != b.event_rank) return a.event_rank > b.event_rank;  // trials first
        if (a.caption != b.caption) return a.caption < b.caption;
        return a.row.primary_ref.id < b.row.primary_ref.id;
    });

    Chart chart{"events_per_week", "Events per week", "bar", {{"events", "Events"}}, {}};
    for (const auto& e : entries) {
        // Weeks start on Monday.
        const std::chrono::weekday wd{e.day};
        // The encoding counts Sunday as 0, so adding 6 modulo 7 gives the days since Monday:
        // Monday 0, Wednesday 2, Sunday 6.
        const auto monday = e.day - std::chrono::days((wd.c_encoding() + 6) % 7);
        const auto label = "Week of " + *us_date(iso_of(monday));
        // Comparing with the last bar alone is enough because the entries are sorted by day, which
        // keeps a week's events together. Without that order a week could get two bars. Weeks
        // without events get no bar.
        if (chart.data.empty() || chart.data.back().label != label) {
            chart.data.push_back({label, {{"events", 0}}});
        }
        ++chart.data.back().values["events"];
    }
    for (auto& e : entries) run.rows.push_back(std::move(e.row));
    run.charts.push_back(std::move(chart));
    // Counts cases, not events, because a case has one next appearance. These cases may have no
    // row for it, so the warning is the only trace of them in this report.
    if (past > 0) {
        run.warnings.push_back(
            std::to_string(past) +
            (past == 1 ? " case has a next appearance" : " cases have a next appearance") +
            " already past — update the case record from the docket");
    }
}

// Lists the cases never briefed or with documents newer than their briefing, soonest coming date
// first. It adds rows only, with no chart or warning.
void build_cases_without_current_briefing(store::Connection& c, const http::Principal& who,
                                          const Filters& f, ReportRun& run) {
    const auto scope = auth::case_scope(who, "c");
    const auto cases = intel_cases(c, scope, f);
    const auto leads = lead_attorneys(c, scope);
    const auto now = today();
    struct Entry {
        Row row;
        std::optional<std::string> next;
        std::string caption;
    };
    std::vector<Entry> entries;
    for (const auto& k : cases) {
        const bool none = !k.last_briefing;
        // Leaves out cases whose briefing is current. A case never briefed stays in even when it
        // has no documents, and then shows 0 new documents.
        if (!none && k.documents_since_briefing == 0) continue;
        Entry e{case_row("case-", k.id), next_date(k, now), caption_of(k.caption)};
        auto& cells = e.row.cells;
        cells["case"] = caption_cell(k.caption, k.updated_at);
        cells["state"] =
            none ? value_cell("None", source("pipeline", "No briefing of the case yet"))
                 : value_cell("Stale",
                              source("derived", "Documents arrived after the latest briefing",
                                     k.last_briefing));
        // Without a briefing there is no point to count from, so all live documents are new. For a
        // stale case only those received after the briefing count, and the source note below
        // changes accordingly.
        const auto fresh = none ? k.live_documents : k.documents_since_briefing;
        cells["new_documents"] = value_cell(
            std::to_string(fresh),
            source("derived", none ? "Live documents of the case (never briefed)"
                                   : "Live documents received after the latest briefing"));
        // The intake time is both the shown value and the time of its source; the briefing cell
        // below does the same.
        cells["last_intake"] = date_cell(k.last_intake, "Latest document received", k.last_intake);
        cells["last_briefing"] =
            date_cell(k.last_briefing, "Latest briefing generated", k.last_briefing);
        cells["next_date"] = next_date_cell(k, now);
        cells["lead_attorney"] = lead_cell(leads, k.id);
        entries.push_back(std::move(e));
    }
    sort_by_next_date(entries);
    for (auto& e : entries) run.rows.push_back(std::move(e.row));
}

// Combines the case record, the Labor Law analysis, the tender facts and the briefing state into
// one row per hot case. Leads and facts are loaded for the whole scope up front and looked up by
// case id in the loop.
void build_hot_cases(store::Connection& c, const http::Principal& who, const Filters& f,
                     ReportRun& run) {
    const auto scope = auth::case_scope(who, "c");
    const auto cases = intel_cases(c, scope, f);
    const auto leads = lead_attorneys(c, scope);
    const auto facts = facts_with_keys(c, scope, {"coverage.tender_date", "coverage.response"});
    const auto now = today();
    struct Entry {
        Row row;
        std::optional<std::string> next;
        std::string caption;
    };
    std::vector<Entry> entries;
    std::int64_t unevaluated = 0;
    for (const auto& k : cases) {
        // Comes before the evaluation count, so the warning at the end speaks of hot cases only.
        if (!k.hot) continue;
        if (!k.section_states) ++unevaluated;
        Entry e{case_row("case-", k.id), next_date(k, now), caption_of(k.caption)};
        auto& cells = e.row.cells;
        cells["case"] = caption_cell(k.caption, k.updated_at);
        cells["stage"] = k.stage ? value_cell(title_words(*k.stage),
                                              source("pipeline", "Case record", k.updated_at))
                                 : missing_cell();
        cells["next_date"] = next_date_cell(k, now);
        cells["s240"] = section_cell(k, "240(1)");
        // The tender date decides whether anything is shown: a response without a tender date
        // leaves this cell missing.
        if (const auto* tender = find_fact(facts, k.id, "coverage.tender_date")) {
            const auto* response = find_fact(facts, k.id, "coverage.response");
            std::string shown = "Tendered " + us_date(tender->normalized).value_or(tender->value);
            // Only the normalized value "disclaimer" reads as disclaimed; whatever else was read
            // as a response reads as reserved. A result looks like "Tendered 03/05/2024 —
            // disclaimed".
            shown += !response                              ? " — no response"
                     : response->normalized == "disclaimer" ? " — disclaimed"
                                                            : " — reserved";
            // A cell has one source, so the response is cited when there is one, although the date
            // in the text comes from the tender fact.
            cells["tender"] = fact_cell(response ? *response : *tender, shown);
        } else {
            cells["tender"] = missing_cell();
        }
        // A case never briefed shows "No briefing" and not a number, because a 0 would read as up
        // to date.
        cells["new_since_briefing"] =
            k.last_briefing
                ? value_cell(std::to_string(k.documents_since_briefing),
                             source("derived", "Live documents received after the latest briefing",
                                    k.last_briefing))
                : value_cell("No briefing", source("pipeline", "No briefing of the case yet"));
        cells["open_action_items"] =
            value_cell(std::to_string(k.open_action_items),
                       source("derived", "Action items of the case not completed"));
        cells["lead_attorney"] = lead_cell(leads, k.id);
        entries.push_back(std::move(e));
    }
    sort_by_next_date(entries);
    for (auto& e : entries) run.rows.push_back(std::move(e.row));
    if (unevaluated > 0) run.warnings.push_back(no_evaluation_warning(unevaluated));
}

// Shows the evidence state of three Labor Law sections for each case and counts those states per
// section in a stacked chart. Cases without an analysis keep their row with missing cells, stay
// out of the chart and are counted in a warning.
void build_exposure_by_section(store::Connection& c, const http::Principal& who, const Filters& f,
                               ReportRun& run) {
    const auto scope = auth::case_scope(who, "c");
    const auto cases = intel_cases(c, scope, f);
    const auto heights = facts_with_keys(c, scope, {"accident.height_feet"});
    // Pairs the column key with the section name used by the analysis. The order here is also the
    // order of the disputed sections in a cell and of the bars in the chart.
    static const std::vector<std::pair<std::string, std::string>> kSections = {
        {"s240", "240(1)"}, {"s241", "241(6)"}, {"s200", "200"}};

    struct Entry {
        Row row;
        std::string caption;
        std::map<std::string, std::string> states;  // by section
    };
    std::vector<Entry> entries;
    std::int64_t unevaluated = 0;
    for (const auto& k : cases) {
        const bool analysed = k.section_states.has_value();
        if (!analysed) ++unevaluated;
        Entry e{case_row("case-", k.id), caption_of(k.caption), {}};
        auto& cells = e.row.cells;
        cells["case"] = caption_cell(k.caption, k.updated_at);
        std::vector<std::string> disputed;
        for (const auto& [key, section] : kSections) {
            cells[key] = section_cell(k, section);
            if (const auto state = section_state(k, section)) {
                // Remembers the raw state for the chart, which is built after the loop; the cell
                // holds only the display words.
                e.states[section] = *state;
                if (*state == "disputed") disputed.push_back("§" + section);
            }
        }
        // A normalized height of "0" is treated as no height, so the report does not show a fall
        // of 0 ft.
        if (const auto* h = find_fact(heights, k.id, "accident.height_feet");
            h && h->normalized != "0") {
            cells["height"] = fact_cell(*h, h->normalized + " ft");
        } else {
            cells["height"] = missing_cell();
        }
        // Separates two cases that would look alike: "None" means the analysis found no disputed
        // section, while a missing cell means there is no analysis.
        if (analysed) {
            std::string shown;
            // Joins without a leading comma: disputes under 240(1) and 200 give "Disputed:
            // §240(1), §200".
            for (const auto& d : disputed) shown += (shown.empty() ? "" : ", ") + d;
            cells["triable_issue"] =
                value_cell(shown.empty() ? "None" : "Disputed: " + shown,
                           source("derived", "Sections whose evidence the analysis found disputed",
                                  k.analysis_built_at));
        } else {
            cells["triable_issue"] = missing_cell();
        }
        if (!k.snapshot_review_state) {
            cells["record_status"] =
                value_cell("Not sealed", source("pipeline", "No sealed analysis yet"));
        } else {
            // Staleness is tested first, so an approved analysis that has gone stale reads
            // "Stale". The source note still gives the review state, and its time is then the
            // moment it went stale.
            const std::string shown = k.snapshot_stale_at                      ? "Stale"
                                      : *k.snapshot_review_state == "approved" ? "Approved"
                                                                               : "Current";
            cells["record_status"] = value_cell(
                shown, source("pipeline",
                              "The current sealed analysis (review: " +
                                  title_words(*k.snapshot_review_state) + ")",
                              k.snapshot_stale_at ? k.snapshot_stale_at : k.snapshot_at));
        }
        entries.push_back(std::move(e));
    }
    // Must run before the rows are moved into the run below, since the case id is read from the
    // row.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.caption != b.caption) return a.caption < b.caption;
        return a.row.primary_ref.id < b.row.primary_ref.id;
    });

    // One bar per section, stacked by evidence state, over the cases with an evaluation.
    Chart chart{"cases_per_section", "Cases per section by evidence state", "stacked_bar", {}, {}};
    // Collects each state once as it is found, so a new state in the analysis gets its own series
    // without a change here.
    std::vector<std::string> states;
    for (const auto& [key, section] : kSections) {
        ChartPoint point{"§" + section, {}};
        for (const auto& e : entries) {
            const auto it = e.states.find(section);
            if (it == e.states.end()) continue;
            // A state not yet in the map starts at 0 before the increment.
            ++point.values[it->second];
            if (std::find(states.begin(), states.end(), it->second) == states.end()) {
                states.push_back(it->second);
            }
        }
        chart.data.push_back(std::move(point));
    }
    // The states were met in case order; sorting makes the series order depend only on which
    // states occur.
    std::sort(states.begin(), states.end());
    for (const auto& s : states) chart.series.push_back({s, title_words(s)});
    // Gives each bar a value for every series. try_emplace leaves existing counts alone: if only
    // 240(1) has disputed cases, the other two bars get a 0 for that state.
    for (auto& p : chart.data) {
        for (const auto& s : states) p.values.try_emplace(s, 0);
    }
    for (auto& e : entries) run.rows.push_back(std::move(e.row));
    run.charts.push_back(std::move(chart));
    if (unevaluated > 0) run.warnings.push_back(no_evaluation_warning(unevaluated));
}

// Makes one row per case with coverage papers read, and two charts: tenders by outcome and
// deductibles by carrier. Each entry keeps its outcome, carrier and deductible as plain values
// next to the row, because the cells hold formatted text that cannot be summed or compared.
void build_coverage_and_tender(store::Connection& c, const http::Principal& who, const Filters& f,
                               ReportRun& run) {
    const auto scope = auth::case_scope(who, "c");
    const auto cases = intel_cases(c, scope, f);
    const auto facts = facts_with_keys(
        c, scope,
        {"coverage.carrier", "coverage.policy_number", "coverage.per_occurrence_limit",
         "coverage.aggregate_limit", "coverage.deductible", "coverage.sub_carrier",
         "coverage.ground", "coverage.tender_date", "coverage.response"});
    const auto now = today();

    struct Entry {
        Row row;
        std::string caption;
        std::optional<std::string> outcome;  // of a tender: reserved | disclaimed | none
        std::optional<std::string> carrier;
        std::optional<std::int64_t> deductible;
    };
    std::vector<Entry> entries;
    for (const auto& k : cases) {
        const auto fact = [&](const char* key) { return find_fact(facts, k.id, key); };
        static const char* kKeys[] = {"coverage.carrier",
                                      "coverage.policy_number",
                                      "coverage.tender_date",
                                      "coverage.response",
                                      "coverage.sub_carrier",
                                      "coverage.deductible",
                                      "coverage.per_occurrence_limit"};
        // Drops a case for which none of the listed keys has a fact; a single one is enough to
        // give it a row.
        if (std::none_of(std::begin(kKeys), std::end(kKeys),
                         [&](const char* key) { return fact(key) != nullptr; })) {
            continue;
        }
        Entry e{case_row("case-", k.id), caption_of(k.caption), {}, {}, {}};
        auto& cells = e.row.cells;
        cells["case"] = caption_cell(k.caption, k.updated_at);
        const auto text_fact = [&](const char* key) {
            const auto* x = fact(key);
            return x ? fact_cell(*x, x->value) : missing_cell();
        };
        // Formats the normalized amount, so "1000000" shows as "$1,000,000". When it does not
        // start with a number or is out of range, the text as read from the document is shown
        // instead, so the fact is not lost.
        const auto money_fact = [&](const char* key) -> Cell {
            const auto* x = fact(key);
            if (!x) return missing_cell();
            std::int64_t n = 0;
            const auto r = std::from_chars(x->normalized.data(),
                                           x->normalized.data() + x->normalized.size(), n);
            if (r.ec != std::errc() || x->normalized.empty()) return fact_cell(*x, x->value);
            return fact_cell(*x, usd(n));
        };
        cells["carrier"] = text_fact("coverage.carrier");
        cells["policy"] = text_fact("coverage.policy_number");
        cells["per_occurrence"] = money_fact("coverage.per_occurrence_limit");
        cells["aggregate"] = money_fact("coverage.aggregate_limit");
        cells["deductible"] = money_fact("coverage.deductible");
        cells["tendered_to"] = text_fact("coverage.sub_carrier");
        cells["ground"] = text_fact("coverage.ground");
        if (const auto* carrier = fact("coverage.carrier")) e.carrier = carrier->value;
        // Keeps the deductible as a number for the chart. One that cannot be read leaves the field
        // empty, and the case adds nothing to the chart, while its cell still shows the text.
        if (const auto* d = fact("coverage.deductible")) {
            std::int64_t n = 0;
            const auto r = std::from_chars(d->normalized.data(),
                                           d->normalized.data() + d->normalized.size(), n);
            if (r.ec == std::errc()) e.deductible = n;
        }
        const auto* tender = fact("coverage.tender_date");
        const auto* response = fact("coverage.response");
        if (tender) {
            cells["tender_date"] =
                fact_cell(*tender, us_date(tender->normalized).value_or(tender->value));
        } else {
            cells["tender_date"] = missing_cell();
        }
        // Tested before the tender, so an answer counts as an outcome even when no tender date was
        // read. With neither, the cell is missing and the case is in none of the outcome bars.
        if (response) {
            const bool disclaimed = response->normalized == "disclaimer";
            // Any normalized response other than "disclaimer" is shown and counted as reserved.
            cells["response"] = fact_cell(*response, disclaimed ? "Disclaimed" : "Reserved");
            e.outcome = disclaimed ? "disclaimed" : "reserved";
        } else if (tender) {
            cells["response"] =
                value_cell("None", source("derived", "No carrier's answer in the case documents"));
            e.outcome = "none";
        } else {
            cells["response"] = missing_cell();
        }
        // A tender date that is not a valid day still shows its text above, but no days can be
        // counted from it.
        const auto tender_day = tender ? day_of(tender->normalized) : std::nullopt;
        // Counts only while there is no answer: a tender of 2025-01-10 seen on 2025-02-09 shows
        // 30.
        if (tender_day && !response) {
            cells["days_outstanding"] =
                value_cell(std::to_string(days_between(*tender_day, now)),
                           source("derived", "Calendar days from the tender to " +
                                                 *us_date(iso_of(now)) + " with no answer"));
        } else {
            cells["days_outstanding"] = missing_cell();
        }
        entries.push_back(std::move(e));
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.caption != b.caption) return a.caption < b.caption;
        return a.row.primary_ref.id < b.row.primary_ref.id;
    });

    Chart outcomes{"tenders_by_outcome", "Tenders by outcome", "bar", {{"tenders", "Tenders"}}, {}};
    // The three bars are fixed, in this order, and appear even with a count of 0.
    for (const auto& [key, label] : std::vector<std::pair<std::string, std::string>>{
             {"reserved", "Reserved"}, {"disclaimed", "Disclaimed"}, {"none", "None"}}) {
        std::int64_t n = 0;
        // An empty outcome compares unequal to each key, so cases without a tender or answer add
        // nothing.
        for (const auto& e : entries) n += e.outcome == key ? 1 : 0;
        outcomes.data.push_back({label, {{"tenders", n}}});
    }
    Chart deductibles{"deductibles_by_carrier",
                      "Deductibles by carrier",
                      "bar",
                      {{"deductible", "Deductible ($)"}},
                      {}};
    // The ordered map gives the bars in carrier order. Carriers are matched by their exact text,
    // so two spellings make two bars.
    std::map<std::string, std::int64_t> by_carrier;
    for (const auto& e : entries) {
        // Sums over cases: deductibles of 10000 and 25000 under one carrier give one bar of 35000.
        // Cases with a deductible but no carrier fact share the "No carrier" bar.
        if (e.deductible) by_carrier[e.carrier.value_or("No carrier")] += *e.deductible;
    }
    for (const auto& [carrier, total] : by_carrier) {
        deductibles.data.push_back({carrier, {{"deductible", total}}});
    }
    for (auto& e : entries) run.rows.push_back(std::move(e.row));
    run.charts.push_back(std::move(outcomes));
    run.charts.push_back(std::move(deductibles));
}

// Turns the items chosen by the store query into rows and marks those past their deadline. The
// rows keep the order the query returns, as nothing is sorted here.
void build_action_items_due(store::Connection& c, const http::Principal& who, const Filters& f,
                            ReportRun& run) {
    const auto scope = auth::case_scope(who, "c");
    const auto leads = lead_attorneys(c, scope);
    const auto now = today();
    // The cutoff is passed as date text, 30 days from today, whatever window the filters hold.
    const auto items = action_items_due(c, scope, f, iso_of(now + std::chrono::days(30)));
    for (const auto& i : items) {
        const auto day = day_of(i.deadline);
        // Skips an item whose deadline is not a date; the dereferences of us_date and day below
        // depend on this test.
        if (!day) continue;
        Row row;
        row.row_id = "action-item-" + std::to_string(i.id);
        row.primary_ref = {"case", i.case_id};
        auto& cells = row.cells;
        // Tells in the source note whether the item came from a rule or not, going by the presence
        // of a rule key.
        const auto made =
            i.rule_key ? "Made by the rules from the case's facts" : "Action item of the case";
        cells["deadline"] =
            value_cell(*us_date(i.deadline), source("pipeline", made, i.updated_at));
        cells["case"] = caption_cell(i.caption, i.updated_at.value_or(""));
        cells["action"] = value_cell(i.action, source("pipeline", made, i.updated_at));
        cells["priority"] =
            i.priority && !i.priority->empty()
                ? value_cell(title_words(*i.priority), source("pipeline", made, i.updated_at))
                : missing_cell();
        // An item due today is not yet overdue. The overdue mark replaces the stored status in the
        // cell, so that status is kept in the source note.
        if (*day < now) {
            cells["status"] = value_cell(
                "Overdue", source("derived", "Not completed and the deadline has passed (" +
                                                 title_words(i.status) + ")"));
        } else {
            cells["status"] =
                value_cell(title_words(i.status), source("pipeline", made, i.updated_at));
        }
        cells["lead_attorney"] = lead_cell(leads, i.case_id);
        run.rows.push_back(std::move(row));
    }
}

}  // namespace merid::server::reports
