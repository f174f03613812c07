/*
 * Composes a sectioned text about a case together with the citations that back it, and derives
 * action items by rule. write_briefing feeds a Writer, which appends sentences in call order and
 * records a citation for each new span; take hands both over at the end. Details come straight
 * from the Material, while assessments are read from the record analyze built, so both arguments
 * have to describe the same case. The last section reuses action_items_for, whose tender deadline
 * rests on the day-number helpers.
 */
#include "intelligence/briefing.hpp"

#include <cstdio>
#include <set>

#include "chat/citation.hpp"

namespace merid::server::intelligence {

namespace json = boost::json;

namespace {

// Counts days from 1970-01-01. The year is taken to start in March, so January and February belong
// to the year before and a leap day comes last. An era of 400 years has 146097 days, and 719468
// days lie between 0000-03-01 and 1970-01-01. For 2024-03-01: era 5, yoe 24, doy 0, doe 8766, so
// 730485 + 8766 - 719468 = 19783.
std::int64_t days_from_civil(int y, unsigned m, unsigned d) {
    y -= m <= 2;
    // Integer division truncates towards zero; the - 399 makes a negative year round down instead,
    // which keeps yoe within 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // m is unsigned, so adding -3 wraps around and still comes out right: March gives 0 and
    // December 9, while January gives 10 and February 11.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Undoes days_from_civil. Day 19783 gives era 5, doe 8766, yoe 24, doy 0 and mp 0, hence day 1 of
// month 3. mp counts months from March, so 10 and 11 are January and February, and adding m <= 2
// moves those back into their calendar year.
std::string civil_from_days(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    char out[48];
    std::snprintf(out, sizeof out, "%04lld-%02u-%02u", static_cast<long long>(y + (m <= 2)), m, d);
    return out;
}

// Reads a leading YYYY-MM-DD and ignores what follows it, such as a time. Text that is too short
// or does not scan, or a month or day out of range, gives nothing.
std::optional<std::int64_t> day_number(const std::string& ymd) {
    int y = 0;
    unsigned m = 0, d = 0;
    if (ymd.size() < 10 || std::sscanf(ymd.c_str(), "%4d-%2u-%2u", &y, &m, &d) != 3) {
        return std::nullopt;
    }
    if (m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
    return days_from_civil(y, m, d);
}

// Writes sentences and gathers the citations their mentions name.
class Writer {
public:
    explicit Writer(const Material& m) : m_(m) {}

    // The blank line goes between sections, so none precedes the first. Numbers follow call order:
    // a section added in the middle renumbers those after it.
    void section(const std::string& title) {
        if (!text_.empty()) text_ += "\n";
        text_ += "== SECTION " + std::to_string(++sections_) + ": " + title + " ==\n";
    }
    // A sentence stating the facts given; it ends with their mentions. Without a fact nothing is
    // written.
    void fact(const std::string& sentence, std::initializer_list<const Fact*> facts) {
        std::string mentions;
        // All the facts are checked before one is cited, so a dropped sentence leaves no citation
        // behind.
        for (const auto* f : facts) {
            if (!f) return;
        }
        for (const auto* f : facts) {
            const auto mention = Material::mention(*f);
            if (mentions.find(mention) == std::string::npos) {
                mentions += " [" + mention + "]";
            }
            cite(*f, sentence);
        }
        text_ += sentence + mentions + "\n";
    }
    // A sentence that states no document fact (a conclusion of the rules, or the case record).
    void line(const std::string& sentence) { text_ += sentence + "\n"; }

    // Moves the text and citations out, so this has to be the last call on a Writer.
    Briefing take() { return {std::move(text_), std::move(citations_)}; }

private:
    void cite(const Fact& f, const std::string& assertion) {
        const auto key = std::to_string(f.document_id) + ":" + std::to_string(f.char_start) + ":" +
                         std::to_string(f.char_end);
        // A span is cited once, and its assertion is the first sentence that used it. Later
        // sentences still show the mention in the text.
        if (!cited_.insert(key).second) return;
        const auto* doc = m_.document(f.document_id);
        chat::Citation c;
        c.document_id = f.document_id;
        c.chunk_index = f.chunk_index;
        c.page = f.page;
        c.chunk_id = f.chunk_id;
        // If the document is not found, its name, type and date stay blank and the citation is
        // still written.
        c.filename = doc ? doc->filename : "";
        c.document_type = doc ? doc->document_type : "";
        c.document_date = doc ? doc->document_date : "";
        c.quote = f.quote;
        c.snippet = f.quote;
        c.locator = {f.page, f.char_start, f.char_end};
        c.rerank_score = 1;
        c.retrieval_confidence = f.confidence;
        c.run = {"local", f.method == "rule" ? "rules" : f.method, "briefing", 0};
        c.assertion = assertion;
        citations_.emplace_back(json::value_from(c));
    }

    const Material& m_;
    std::string text_;
    json::array citations_;
    std::set<std::string> cited_;
    int sections_ = 0;
};

std::string state_label(const std::string& s) {
    if (s == "evidence_present") return "evidence present";
    if (s == "not_applicable") return "not implicated";
    if (s == "insufficient_proof") return "insufficient proof";
    return s;
}

// at throws on a missing key, so key has to be one of the names analyze puts in its breakdown,
// such as "240(1)".
std::string section_state(const json::object& analysis, const char* key) {
    return std::string(
        analysis.at("element_breakdown").at(key).as_object().at("evidence_state").as_string());
}

std::string section_summary(const json::object& analysis, const char* key) {
    return std::string(
        analysis.at("element_breakdown").at(key).as_object().at("factual_summary").as_string());
}

}  // namespace

// Going through day numbers gets month ends and leap years right: "2024-01-31" plus 30 is 19753 +
// 30 = 19783, which is "2024-03-01". A date that day_number cannot read gives an empty string.
std::string add_days(const std::string& ymd, int days) {
    const auto n = day_number(ymd);
    return n ? civil_from_days(*n + days) : std::string();
}

Briefing write_briefing(const Material& m, const json::object& analysis) {
    Writer w(m);
    const auto& r = m.record();
    const auto f = [&](const char* key) { return m.first(key); };
    const auto s240 = section_state(analysis, "240(1)");
    const auto s241 = section_state(analysis, "241(6)");
    const auto s200 = section_state(analysis, "200");

    w.section("Summary");
    w.line("Case: " + r.caption + (r.index_number.empty() ? "" : ", Index No. " + r.index_number) +
           " (case record).");
    if (const auto* mech = f("accident.mechanism")) {
        w.fact("On the incident report's account, " + mech->value + ".", {mech});
    }
    w.line("Labor Law § 240(1): " + state_label(s240) + "; § 241(6): " + state_label(s241) +
           "; § 200: " + state_label(s200) + ".");

    w.section("Case Posture");
    w.line("Venue: " + (r.county.empty() ? r.court : r.county + " County") +
           (r.case_stage.empty() ? "" : "; stage: " + r.case_stage) + " (case record).");
    if (!r.next_appearance.empty())
        w.line("Next appearance: " + r.next_appearance + " (case record).");
    if (!r.trial_date.empty()) w.line("Trial date: " + r.trial_date + " (case record).");
    // The sentence is built before fact runs, so each pointer needs its own null test here. The
    // empty text is not printed, because fact drops the whole sentence when one of its facts is
    // null. The calls below follow the same pattern.
    w.fact("Plaintiff " + (f("party.plaintiff") ? f("party.plaintiff")->value : "") +
               " is represented by " +
               (f("counsel.plaintiff") ? f("counsel.plaintiff")->value : "") + ".",
           {f("party.plaintiff"), f("counsel.plaintiff")});
    w.fact("Defense counsel of record: " +
               (f("counsel.defense") ? f("counsel.defense")->value : std::string()) + ".",
           {f("counsel.defense")});
    w.line(std::to_string(m.documents().size()) + " documents are in the record.");

    w.section("Accident Facts");
    w.fact("Date of the accident: " + (f("accident.date") ? f("accident.date")->value : "") + ".",
           {f("accident.date")});
    w.fact("Site: " + (f("accident.site") ? f("accident.site")->value : "") + ".",
           {f("accident.site")});
    w.fact("Owner: " + (f("accident.owner") ? f("accident.owner")->value : "") +
               "; general contractor: " +
               (f("accident.contractor") ? f("accident.contractor")->value : "") + ".",
           {f("accident.owner"), f("accident.contractor")});
    w.fact("Employer: " + (f("accident.employer") ? f("accident.employer")->value : "") + ".",
           {f("accident.employer")});
    w.fact("Task: " + (f("accident.task") ? f("accident.task")->value : "") + ".",
           {f("accident.task")});
    w.fact("Equipment: " + (f("accident.equipment") ? f("accident.equipment")->value : "") + ".",
           {f("accident.equipment")});
    for (const auto* h : m.all("accident.height_feet")) {
        w.fact("Height given: " + h->normalized + " feet.", {h});
    }
    w.fact("Fall protection: " + (f("accident.harness") ? f("accident.harness")->value : "") + ".",
           {f("accident.harness")});
    w.fact("The work was directed by " +
               (f("accident.directed_by") ? f("accident.directed_by")->value : "") + ".",
           {f("accident.directed_by")});
    for (const auto* x : m.all("accident.witness")) w.fact("Witness: " + x->value + ".", {x});
    // The heading rests on no single fact and goes out uncited; each side of the disagreement then
    // gets its own sentence and citation.
    for (const auto& c : m.conflicts()) {
        w.line("**Conflict:** the documents disagree on " + c.key + ".");
        for (const auto* x : c.facts) w.fact("One document gives " + x->normalized + ".", {x});
    }

    // Passages are JSON, while fact needs a Fact to cite, so each passage is traced back by
    // document and character span. The first fact with that span is used, and a passage that
    // matches none is passed over. Without the break, two facts on one span would each print a
    // sentence.
    const auto exposure = [&](const char* key, const std::string& title) {
        w.section("Liability Exposure — " + title);
        w.line("Assessment: " + state_label(section_state(analysis, key)) + ".");
        const auto& passages = analysis.at("element_breakdown")
                                   .at(key)
                                   .as_object()
                                   .at("supporting_passages")
                                   .as_array();
        w.line(section_summary(analysis, key));
        for (const auto& p : passages) {
            const auto& o = p.as_object();
            for (const auto& fact : m.facts()) {
                if (fact.document_id == o.at("document_id").as_int64() &&
                    fact.char_start == o.at("source_locator").at("char_start").as_int64() &&
                    fact.char_end == o.at("source_locator").at("char_end").as_int64()) {
                    w.fact("The record states: \"" + fact.value + "\".", {&fact});
                    break;
                }
            }
        }
    };
    exposure("240(1)", "Labor Law § 240(1)");
    if (const auto* a = f("accident.anchorage"); a && a->normalized == "available") {
        w.fact("Defence: an anchorage was available, supporting a sole-proximate-cause argument.",
               {a});
    }
    exposure("241(6)", "Labor Law § 241(6)");
    w.line("Defence: comparative fault reduces recovery under § 241(6).");
    exposure("200", "Labor Law § 200");
    if (const auto* d = f("accident.directed_by")) {
        w.fact("Defence: the means and methods were controlled by the employer's foreman, " +
                   d->value + ".",
               {d});
    }

    w.section("Injuries and Damages");
    for (const auto* d : m.all("injury.diagnosis")) w.fact("Diagnosis: " + d->value + ".", {d});
    for (const auto* s : m.all("injury.surgery")) w.fact("Surgery: " + s->value + ".", {s});
    // Treaters that share a normalized value are listed once, in the wording of the first one met;
    // diagnoses and surgeries are listed without such a check.
    std::set<std::string> treaters;
    for (const auto* t : m.all("injury.treater")) {
        if (treaters.insert(t->normalized).second) w.fact("Treater: " + t->value + ".", {t});
    }
    if (const auto* ws = f("injury.work_status")) {
        w.fact("Work status: not yet cleared to return to work.", {ws});
    }

    w.section("Coverage and Tender");
    w.fact("Primary carrier: " + (f("coverage.carrier") ? f("coverage.carrier")->value : "") + ".",
           {f("coverage.carrier")});
    w.fact(
        "Each occurrence limit: " +
            (f("coverage.per_occurrence_limit") ? f("coverage.per_occurrence_limit")->value : "") +
            ".",
        {f("coverage.per_occurrence_limit")});
    w.fact("Deductible: " + (f("coverage.deductible") ? f("coverage.deductible")->value : "") + ".",
           {f("coverage.deductible")});
    w.fact("Tender to the subcontractor's carrier, " +
               (f("coverage.sub_carrier") ? f("coverage.sub_carrier")->value : "") + ".",
           {f("coverage.sub_carrier")});
    w.fact("Tender date: " +
               (f("coverage.tender_date") ? f("coverage.tender_date")->normalized : "") + ".",
           {f("coverage.tender_date")});
    // The ground is printed only beneath a response. A missing response is mentioned only if a
    // tender was made.
    if (const auto* resp = f("coverage.response")) {
        w.fact("Carrier response: " + resp->value + ".", {resp});
        if (const auto* g = f("coverage.ground")) w.fact("Stated ground: " + g->value + ".", {g});
    } else if (f("coverage.tender_date")) {
        w.line("No carrier response to the tender is in the record.");
    }

    w.section("Next Steps");
    // An empty today turns the date filters off, so the tender follow-up is listed before it falls
    // due and the text does not depend on the day it is written.
    for (const auto& item : action_items_for(m, "")) {
        w.line("- " + item.action + (item.deadline ? " (by " + *item.deadline + ")" : "") + ".");
    }
    return w.take();
}

// The rules are tested one after another, so items come out in a fixed order and several can apply
// at once. today is YYYY-MM-DD or empty; dates in that form sort as text in calendar order, which
// the comparisons below rely on.
std::vector<RuleItem> action_items_for(const Material& m, const std::string& today) {
    std::vector<RuleItem> out;
    const auto& r = m.record();
    const auto* tender = m.first("coverage.tender_date");
    const auto* response = m.first("coverage.response");
    const auto* sub = m.first("coverage.sub_carrier");
    const auto carrier = sub ? sub->value : std::string("the subcontractor's carrier");
    if (tender && !response) {
        const auto due = add_days(tender->normalized, 30);
        // A tender of 2024-01-31 is due on 2024-03-01: with today 2024-02-29 nothing is added,
        // from 2024-03-01 on the item appears. An empty due would sort before every date, hence
        // its own test.
        if (today.empty() || (!due.empty() && due <= today)) {
            out.push_back({"tender_unanswered", "Follow up on the unanswered tender to " + carrier,
                           "high", due});
        }
    }
    if (response && response->normalized == "disclaimer") {
        out.push_back({"contest_disclaimer",
                       "Contest the disclaimer of " + carrier +
                           " as untimely or unfounded under Insurance Law § 3420(d)(2)",
                       "high", std::nullopt});
    }
    // An index number is taken as the sign of a filed suit; without one, the three discovery items
    // below are left out.
    const bool in_suit = !r.index_number.empty();
    if (in_suit && !m.any_document_type("bill_of_particulars")) {
        out.push_back({"demand_bill_of_particulars",
                       "Demand a verified bill of particulars (CPLR 3043)", "medium",
                       std::nullopt});
    }
    if (in_suit && !m.any_document_type("ebt_plaintiff")) {
        out.push_back(
            {"depose_plaintiff", "Notice the plaintiff's deposition", "medium", std::nullopt});
    }
    if (in_suit && !m.any_document_type("ime") && !m.any_document_type("independent_medical")) {
        out.push_back({"ime_before_note_of_issue",
                       "Designate and hold an independent medical examination (CPLR 3121) before "
                       "the note of issue",
                       "medium", std::nullopt});
    }
    // An appearance on the day itself still counts; earlier ones are dropped when today is given.
    if (!r.next_appearance.empty() && (today.empty() || r.next_appearance >= today)) {
        out.push_back({"next_appearance", "Prepare for the next court appearance", "high",
                       r.next_appearance});
    }
    return out;
}

}  // namespace merid::server::intelligence
