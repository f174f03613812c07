/*
 * Reduces a case's extracted facts to a statutory evaluation by fixed rules. analyze has shape_of
 * turn the material into an AccidentShape, then runs one block per statute, each picking a state
 * and a summary by testing flags in a set order. section joins that pair to the passages of the
 * facts behind it, and the finished breakdown decides whether a triable issue is reported. Nothing
 * is kept between calls, and the text tests are plain substring searches over joined fact values.
 */
#include "intelligence/analysis.hpp"

#include <algorithm>

namespace merid::server::intelligence {

namespace json = boost::json;

namespace {

// One hit is enough, and a word also matches inside a longer one: "slipp" finds "slipped" and
// "slippery". The search is case-sensitive, so words must be written in the case the values arrive
// in.
bool contains_any(const std::string& s, std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](const char* w) { return s.find(w) != std::string::npos; });
}

// Each value is followed by " | ", which keeps a search word from matching across the end of one
// value and the start of the next. The case of the values is left as it is. Without values the
// result is empty and contains_any finds nothing in it.
std::string joined_lower(const Material& m, const std::string& key) {
    std::string out;
    for (const auto& v : m.values(key)) out += v + " | ";
    return out;
}

// A section's result: its state, its summary and the facts it rests on.
json::object section(const Material& m, const std::string& state, const std::string& summary,
                     const std::vector<const Fact*>& facts) {
    json::array passages;
    std::set<std::string> seen;
    for (const auto* f : facts) {
        // Callers pass the result of first() unchecked, so a fact the case lacks arrives as null
        // and is skipped here.
        if (!f) continue;
        auto p = m.passage(*f);
        // The id is copied into the set before p is moved. Facts that share a passage show it
        // once, at the place of the first of them.
        if (seen.insert(std::string(p.at("passage_id").as_string())).second) {
            passages.emplace_back(std::move(p));
        }
    }
    json::object o;
    o["evidence_state"] = state;
    o["factual_summary"] = summary;
    o["supporting_passages"] = std::move(passages);
    return o;
}

// Which pleaded Industrial Code sections fit the accident: each family of sections and the
// hazard it governs.
bool section_fits(const std::string& sec, const AccidentShape& s, const std::string& equipment,
                  const std::string& type) {
    // rfind with position 0 can match only at the start, so this is a prefix test: "23-1.7(e)(2)"
    // is judged by the "23-1.7(e)" row. A section that no prefix covers reaches the last return
    // and does not fit.
    const auto starts = [&](const char* p) { return sec.rfind(p, 0) == 0; };
    if (starts("23-1.21")) return equipment.find("ladder") != std::string::npos;
    if (starts("23-1.7(a)")) return s.falling_object;
    if (starts("23-1.7(b)")) return contains_any(type, {"opening", "fall"}) && s.elevation;
    if (starts("23-1.7(d)")) return contains_any(type, {"slip"}) || s.same_level;
    if (starts("23-1.7(e)")) return s.same_level || s.premises_condition;
    if (starts("23-1.16")) return s.elevation;
    if (starts("23-1.24")) return contains_any(equipment + type, {"roof"});
    if (starts("23-2.1")) return s.falling_object || s.premises_condition;
    if (starts("23-4")) return contains_any(equipment + type, {"trench", "excavation"});
    if (starts("23-5")) return s.scaffold;
    if (starts("23-6")) return contains_any(equipment + type, {"hoist", "sling", "rigging"});
    return false;
}

}  // namespace

// Sets the flags in order of dependency: same_level excludes falling_object, and
// premises_condition and elevation build on what is set before them, so a line moved up would read
// a default false. The flags can overlap: an "opening" accident with a height above 0 sets both
// premises_condition and elevation.
AccidentShape shape_of(const Material& m) {
    AccidentShape s;
    const auto type = joined_lower(m, "accident.type");
    const auto equipment = joined_lower(m, "accident.equipment");
    const auto mechanism =
        joined_lower(m, "accident.mechanism") + joined_lower(m, "accident.mechanism_testimony");
    s.height = m.height_feet();
    s.falling_object =
        contains_any(type, {"falling object"}) || m.has_value("accident.falling_object", "yes");
    s.same_level = contains_any(type, {"same-level", "slip, trip"}) && !s.falling_object;
    s.premises_condition = s.same_level || contains_any(type, {"opening"}) ||
                           contains_any(mechanism, {"debris", "ice", "slipp", "tripp"});
    // A recorded height does not count for a same-level accident: a slip with height 6 has no
    // elevation. A falling object counts even at height 0.
    s.elevation = (s.height > 0 && !s.same_level) || s.falling_object;
    // A harness fact counts whatever its value, and so does a falling object without any equipment
    // named. Since a falling object also sets elevation, it meets both conditions of the § 240(1)
    // evidence test in analyze.
    s.device = contains_any(equipment, {"ladder", "scaffold", "hoist", "lift", "sling", "plank",
                                        "harness", "rigging", "rope", "stair", "baker"}) ||
               !m.all("accident.harness").empty() || s.falling_object;
    s.scaffold = contains_any(equipment, {"scaffold", "baker"});
    s.scaffold_failed = s.scaffold && contains_any(mechanism, {"collaps", "gave way", "broke",
                                                               "failed", "snapped"});
    // Conflicts on other keys leave the shape unchanged. Harness and anchorage share one flag,
    // which § 240(1) reads as a dispute over the device furnished.
    for (const auto& c : m.conflicts()) {
        if (c.key == "accident.height_feet") s.height_disputed = true;
        if (c.key == "accident.harness" || c.key == "accident.anchorage") s.device_disputed = true;
    }
    return s;
}

// The statute blocks do not depend on each other, but the triable flag and section_240_1_result
// read the finished breakdown and so have to come after them all. The pointers from first() may be
// null: test them before use, or hand them to section, which skips nulls.
json::object analyze(const Material& m) {
    const auto s = shape_of(m);
    const auto height = m.all("accident.height_feet");
    const auto* equipment = m.first("accident.equipment");
    const auto* type = m.first("accident.type");
    const auto* mechanism = m.first("accident.mechanism");
    const auto* harness = m.first("accident.harness");
    const auto* anchorage = m.first("accident.anchorage");
    const auto* directed = m.first("accident.directed_by");
    const auto equipment_text = joined_lower(m, "accident.equipment");
    const auto type_text = joined_lower(m, "accident.type");
    const auto ft = std::to_string(s.height) + " feet";

    json::object breakdown;
    // § 240(1)
    {
        std::vector<const Fact*> ev = {type, equipment, mechanism, harness, anchorage};
        ev.insert(ev.end(), height.begin(), height.end());
        std::string state, summary;
        // The order of the tests is the order of priority. A same-level accident is ruled out
        // before disputes are looked at, and a dispute outranks evidence that would otherwise
        // suffice. If height and device are both disputed, the summary names the height.
        if (s.same_level && !s.falling_object) {
            state = "not_applicable";
            summary =
                "The record describes a same-level accident with no height differential or "
                "falling load, so § 240(1) is not implicated.";
        } else if (s.height_disputed || s.device_disputed) {
            state = "disputed";
            std::string values;
            // Values "10" and "12" give "10 feet and 12 feet": the joining word is added once the
            // text is no longer empty.
            for (const auto& v : m.values("accident.height_feet")) {
                values += (values.empty() ? "" : " and ") + v + " feet";
            }
            summary = s.height_disputed
                          ? "The documents disagree on the height of the fall (" + values +
                                "); the elevation differential is a question of fact."
                          : "The documents disagree on the fall-protection device furnished; "
                            "whether a proper device was provided is a question of fact.";
        } else if (s.elevation && s.device) {
            state = "evidence_present";
            summary = s.falling_object
                          ? "The record shows a falling load of about " + ft +
                                " with no securing device in use, an elevation-related hazard "
                                "within § 240(1)."
                          : "The record shows a fall of about " + ft + " involving " +
                                (equipment ? equipment->value : std::string("a safety device")) +
                                ", an elevation-related hazard within § 240(1).";
        } else {
            state = "insufficient_proof";
            summary =
                "The record does not yet show both a height differential or falling load "
                "and a safety device involved in the accident.";
        }
        breakdown["240(1)"] = section(m, state, summary, ev);
    }
    // § 240(2): scaffolding more than twenty feet above the floor.
    {
        std::string state = "not_applicable";
        std::string summary =
            "No scaffold or staging more than 20 feet above the ground is "
            "shown, so the railing requirement of § 240(2) is not implicated.";
        // The bound is strict: 21 gives "evidence_present", 20 keeps the default "not_applicable",
        // and 0, which stands for a height not given, goes to the next test.
        if (s.scaffold && s.height > 20) {
            state = "evidence_present";
            summary = "Work on a scaffold about " + ft +
                      " above the ground required safety railings under § 240(2).";
        } else if (s.scaffold && s.height == 0) {
            state = "insufficient_proof";
            summary = "A scaffold was involved but the record does not give its height.";
        }
        // front() on an empty vector is undefined behaviour, hence the null, which section skips.
        breakdown["240(2)"] =
            section(m, state, summary, {equipment, height.empty() ? nullptr : height.front()});
    }
    // § 240(3): a scaffold failing under its load.
    {
        std::string state = "not_applicable";
        std::string summary =
            "No scaffold is shown to have failed under load, so § 240(3) is not "
            "implicated.";
        // scaffold_failed implies scaffold, so it has to be tested first; with the tests swapped
        // this branch could not be reached.
        if (s.scaffold_failed) {
            state = "evidence_present";
            summary =
                "The scaffold is described as failing under load, which § 240(3)'s "
                "four-times-load requirement addresses.";
        } else if (s.scaffold) {
            state = "insufficient_proof";
            summary =
                "A scaffold was involved, but the record does not show that it failed "
                "under its load.";
        }
        breakdown["240(3)"] = section(m, state, summary, {equipment, mechanism});
    }
    // § 241(6): a pleaded, specific Industrial Code section that fits the facts.
    {
        const auto pleaded = m.all("nycrr.pleaded");
        std::vector<const Fact*> fitting;
        std::set<std::string> fit_names, all_names;
        for (const auto* f : pleaded) {
            all_names.insert(f->normalized);
            if (section_fits(f->normalized, s, equipment_text, type_text)) {
                // A section pleaded in several documents is kept as evidence once, by its first
                // fact.
                if (fit_names.insert(f->normalized).second) fitting.push_back(f);
            }
        }
        std::string state, summary;
        // The set keeps names sorted as text: "23-1.7(b)" and "23-1.16" give "12 NYCRR 23-1.16, 12
        // NYCRR 23-1.7(b)".
        const auto list = [](const std::set<std::string>& names) {
            std::string out;
            for (const auto& n : names) out += (out.empty() ? "12 NYCRR " : ", 12 NYCRR ") + n;
            return out;
        };
        if (pleaded.empty()) {
            state = "insufficient_proof";
            summary = "No specific Industrial Code section is pleaded; § 241(6) requires one.";
        } else if (!fitting.empty()) {
            state = "evidence_present";
            summary = "Pleaded sections fitting the accident: " + list(fit_names) + ".";
        } else {
            state = "insufficient_proof";
            summary = "The pleaded sections (" + list(all_names) +
                      ") do not fit the accident as the record describes it.";
        }
        // When nothing fits, the pleaded sections themselves become the evidence, so the reader
        // can see which ones were rejected.
        std::vector<const Fact*> ev = fitting.empty() ? pleaded : fitting;
        ev.push_back(type);
        breakdown["241(6)"] = section(m, state, summary, ev);
    }
    // § 200: supervisory control over the means and methods against a premises condition.
    {
        std::string state, summary;
        const auto notice = m.first("accident.notice");
        // A premises condition is decided on notice alone, and a notice fact counts whatever its
        // value. A slip without one gives "disputed" here while § 240(1) is "not_applicable",
        // which is enough to make the case triable below.
        if (s.premises_condition) {
            state = notice ? "evidence_present" : "disputed";
            summary = notice ? "The accident arose from a premises condition, and the record "
                               "shows notice of it before the accident."
                             : "The accident arose from a premises condition; whether the owner "
                               "or contractor had notice of it is not established.";
        } else if (directed) {
            state = "insufficient_proof";
            summary = "The work was directed by " + directed->value +
                      ", the employer's foreman; no supervisory control of the means and methods "
                      "by the owner or general contractor is shown.";
        } else {
            state = "insufficient_proof";
            summary = "The record does not show who directed the work.";
        }
        breakdown["200"] = section(m, state, summary, {directed, notice, type});
    }

    // Companion cross-references.
    json::array xref;
    const auto add_xref = [&](const std::string& topic, const std::string& details) {
        json::object o;
        o["topic"] = topic;
        o["details"] = details;
        xref.emplace_back(std::move(o));
    };
    // Both normalized values have to match. If either fact is missing or different, the elevation
    // test decides, and an accident without elevation gets no entry on this topic.
    if (harness && harness->normalized == "provided" && anchorage &&
        anchorage->normalized == "available") {
        add_xref("Sole proximate cause",
                 "A harness was issued and an anchorage was available; whether the worker's "
                 "failure to tie off was the sole proximate cause is the defence to develop "
                 "(Blake v Neighborhood Hous. Servs. of N.Y. City, 1 NY3d 280).");
    } else if (s.elevation) {
        add_xref("Sole proximate cause",
                 "No adequate device is shown to have been furnished, which weakens a "
                 "sole-proximate-cause defence to § 240(1).");
    }
    add_xref("Comparative fault",
             "Comparative negligence is no defence to § 240(1); it reduces recovery under "
             "§ 241(6) and § 200.");
    {
        const auto dx = joined_lower(m, "injury.diagnosis");
        const bool grave = contains_any(dx, {"amputation", "brain injury", "paraplegia",
                                             "quadriplegia", "loss of use", "blindness"});
        add_xref("Grave injury",
                 grave ? "A diagnosis may be a grave injury under Workers' Compensation Law § 11, "
                         "opening common-law claims over against the employer."
                       : "No diagnosis in the record is a grave injury under Workers' "
                         "Compensation Law § 11; claims over against the employer rest on a "
                         "written indemnity agreement.");
    }
    {
        const auto* tender = m.first("coverage.tender_date");
        const auto* response = m.first("coverage.response");
        std::string details;
        // The response matters only once a tender exists. A normalized value other than
        // "disclaimer" is worded as a reservation of rights.
        if (!tender) {
            details = "No tender to the subcontractor's carrier is in the record.";
        } else if (!response) {
            details = "Tender made " + tender->normalized + "; no response is in the record.";
        } else {
            details = "Tender made " + tender->normalized + "; the carrier answered with a " +
                      (response->normalized == "disclaimer" ? "disclaimer of coverage"
                                                            : "reservation of rights") +
                      ".";
        }
        add_xref("Indemnity and tender", details);
    }

    // County "Kings" gives "Kings Supreme Court". Without a county the court's own name is used,
    // and if that is empty too, benchmark_venue becomes JSON null.
    std::string venue =
        m.record().county.empty() ? m.record().court : m.record().county + " Supreme Court";
    bool triable = false;
    // One disputed section is enough. Of the blocks above, § 240(1) and § 200 are the ones that
    // can set this state.
    for (const auto& [k, v] : breakdown) {
        if (v.as_object().at("evidence_state").as_string() == "disputed") triable = true;
    }
    // A reference into breakdown, so the state is copied out of it before breakdown is moved into
    // the result.
    const auto& first = breakdown.at("240(1)").as_object();
    json::object out;
    out["case_id"] = std::to_string(m.case_id());
    out["benchmark_venue"] = venue.empty() ? json::value(nullptr) : json::value(venue);
    out["record_status_summary"] =
        triable ? "The record holds disputed elements; triable issues of fact remain."
        : m.facts().empty()
            ? "No facts have been extracted from the case documents yet."
            : "The record is consistent across " + std::to_string(m.documents().size()) +
                  " documents; no disputed statutory element was found.";
    out["has_triable_fact_issue"] = triable;
    json::object s240;
    s240["evidence_state"] = first.at("evidence_state");
    out["section_240_1_result"] = std::move(s240);
    out["element_breakdown"] = std::move(breakdown);
    out["cross_references"] = std::move(xref);
    return out;
}

}  // namespace merid::server::intelligence
