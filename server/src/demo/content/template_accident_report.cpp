/*
 * Turns the facts of one case into the general contractor's report on a construction accident.
 * accident_report() first works out the employer, the loss date, the report number and the height
 * text, then appends blocks to one local BlockList from top to bottom, so the order of the calls
 * is the order of the report. The hazard string, the height and the two fall-protection flags
 * choose between fixed wordings, and the remaining values are copied into fields and sentences.
 * The document spec supplies only the preparation date. Nothing is kept between calls.
 */
#include "civil_date.hpp"
#include "template_support.hpp"
#include "templates.hpp"
#include "text_util.hpp"

namespace merid::server::demo::content {

// Section numbers are typed into the headings, so adding or moving a section means renumbering the
// later ones by hand. Several sections test inc.hazard against exact, lower-case strings, each
// with its own chain. A new hazard value that is missing from a chain raises no error but silently
// takes that chain's last branch, so check sections 1, 5 and 6 together.
BlockList accident_report(const CaseSpec& c, const DocumentSpec& d) {
    const auto& inc = c.incident;
    const auto& cl = c.claimant;
    // The injured worker's own employer wins when it is set; c.employer is the fallback for an
    // empty string. The subcontract and the court decision use the same rule, and it has to stay
    // the same in the three places or the documents of one case would name different employers.
    const std::string employer = c.plaintiff_employer.empty() ? c.employer : c.plaintiff_employer;
    // Parsed once because the parts are needed for the report number and two spellings of the same
    // date are printed under section 1.
    const CivilDate loss = CivilDate::parse(inc.loss_date);
    // Derived from the loss date alone, so building the report again gives the same number. A loss
    // on March 14, 2023 gives 3 * 31 + 14 = 107, then 100 + 107, hence IR-2023-207. Counting 31
    // for each month keeps any two calendar days of a year apart: January 31 gives 62 and February
    // 1 gives 63. The added 100 keeps the number at three digits.
    const std::string report_no = "IR-" + std::to_string(loss.year) + "-" +
                                  std::to_string(100 + (loss.month * 31 + loss.day) % 900);
    // A height of zero means there was no fall from a level, so the field gets words instead of "0
    // feet".
    const std::string height = inc.height_feet > 0 ? std::to_string(inc.height_feet) + " feet"
                                                   : "Not applicable (same level)";

    BlockList b;
    b.title(upper(inc.general_contractor));
    b.subtitle("Site Safety Department — Construction Incident Report");
    b.field("Report number", report_no);
    b.field("Date prepared", long_date(d.document_date));
    b.field("Project", capitalize_first(inc.project));
    b.field("Site address", inc.site_address);
    b.field("Owner", inc.property_owner);
    b.field("General contractor", inc.general_contractor);
    b.field("Employer of injured worker", employer);
    b.field("Subcontract", c.contract.subcontract_number + " (" + c.contract.scope + ")");
    b.spacer();
    b.heading("1. Incident");
    b.field("Date of incident", loss.long_form() + " (" + loss.slashed() + ")");
    b.field("Time of incident", inc.time_of_day);
    b.field("Weather / conditions", inc.weather);
    // The named hazards are tested before the height, so a trench accident with a height of 8
    // still reads as an excavation collapse. Ladder, scaffold and other hazards without a line of
    // their own are sorted by height: above zero is a fall, otherwise a same-level slip or trip.
    b.field("Type of incident", inc.hazard == "falling_object" ? "Struck by falling object"
                                : inc.hazard == "hoist"        ? "Hoist / elevation-related"
                                : inc.hazard == "trench"       ? "Excavation collapse"
                                : inc.height_feet > 0          ? "Fall / elevation-related"
                                                               : "Slip, trip or same-level fall");
    b.field("Equipment involved", inc.equipment);
    b.field("Height of fall or drop", height);
    // The anchorage flag counts only once a harness was issued. Without a harness the last text is
    // used even if an anchor point existed.
    b.field("Fall protection",
            inc.harness_provided
                ? (inc.anchor_point_available ? "Harness issued; anchorage available at work area"
                                              : "Harness issued; no anchorage point at work area")
                : "No personal fall arrest equipment issued for this task");
    b.spacer();
    b.heading("2. Injured worker");
    b.field("Name", cl.full_name());
    b.field("Trade", capitalize_first(cl.trade));
    b.field("Age", std::to_string(cl.age_at_loss));
    b.field("Union", cl.union_local.empty() ? "Non-union" : cl.union_local);
    b.field("Home address", cl.home_address);
    b.field("Foreman", inc.directed_by + " (" + employer + ")");
    // front() has no check for an empty list, so a case must carry at least one diagnosis. The
    // first one is the injury the report names, which makes the order of the list matter.
    b.field("Nature of injury (as reported)", c.injuries.diagnoses.front() + " (suspected)");
    b.field("Treatment",
            "Transported by " + c.injuries.transport + " to " + c.injuries.emergency_facility);
    b.spacer();
    b.heading("3. Description of incident");
    // The incident strings are sentence fragments and must fit their slots. The task and the
    // equipment phrase each follow "was", so they start with a verb form or a position and carry
    // no subject. The mechanism must be a complete clause that starts in lower case and has no
    // final period, because it follows a comma here and is capitalized into a sentence of its own
    // in the witness statement.
    b.para("At approximately " + inc.time_of_day + " on " + loss.long_form() + ", " +
           cl.full_name() + ", a " + cl.trade + " employed by " + employer + ", was " + inc.task +
           " at " + inc.site_address + ". The worker was " + inc.equipment_phrase +
           ". According to the worker and the witness, " + inc.mechanism + ".");
    b.para("The work was assigned that morning by " + employer + " foreman " + inc.directed_by +
           ". The general contractor's superintendent, " + inc.site_superintendent +
           ", arrived at the location within ten minutes, secured the area and photographed the "
           "scene.");
    b.page_break();
    b.heading("4. Witness statement");
    b.para("Witness: " + inc.witness + ", co-worker, " + employer + ". Statement taken by " +
           inc.site_superintendent + " on " + long_date(d.document_date) + ":");
    // Only the harness flag is read here, not the anchorage flag. The witness says no lanyard was
    // seen tied off, which fits both a harness with no anchorage and one whose anchorage went
    // unused, so the statement agrees with the fall protection field in either case.
    b.quote("“I was working about fifteen feet away. I heard " + cl.first_name +
            " yell and turned around. " + capitalize_first(inc.mechanism) +
            ". Nobody was holding or spotting for " + cl.him() + " at that moment. " +
            (inc.harness_provided
                 ? capitalize_first(cl.he()) +
                       " had a harness on but I did not see a lanyard tied off to anything."
                 : std::string("There were no harnesses handed out for that job that day.")) +
            " We called 911 and the foreman came right over.”");
    b.heading("5. Site conditions observed");
    // The conversion to std::string is needed because the conditional yields a plain character
    // pointer, and two of those cannot be joined with +. The second conditional can stay bare
    // since the text to its left is already a string. Debris changes the first sentence and then
    // takes the general barricade wording.
    b.para("The work area was " +
           std::string(inc.hazard == "debris" ? "cluttered with material and not swept"
                                              : "generally clear of debris") +
           ". " +
           (inc.hazard == "ladder" ? "The ladder was inspected after the incident and tagged out "
                                     "of service pending evaluation. "
            : inc.hazard == "scaffold"
                ? "The scaffold was tagged out of service and inspected by the competent person. "
            : inc.hazard == "floor_opening"
                ? "The opening was immediately barricaded and a secured, marked cover installed. "
            : inc.hazard == "trench"
                ? "Excavation work was stopped and a trench box ordered before work resumed. "
                : "The area was barricaded and photographed. ") +
           "Photographs (14) are on file with the site safety office.");
    b.heading("6. Immediate and contributing causes");
    // Debris has no test of its own and reaches the housekeeping text at the end, as does any
    // hazard value not listed. Roof is named here although it has no case in the site conditions
    // above.
    b.para(
        inc.hazard == "ladder" ? "Ladder not secured or footed; ladder not suitable for the reach "
                                 "required; overhead work performed from the top two steps."
        : inc.hazard == "scaffold" ? "Scaffold casters not locked and platform lacking a complete "
                                     "guardrail system on the open side."
        : inc.hazard == "falling_object"
            ? "Load not properly rigged or secured; worker within the fall zone of overhead work."
        : inc.hazard == "floor_opening"
            ? "Floor opening cover not secured, not marked and not capable of supporting a worker."
        : inc.hazard == "trench"
            ? "Excavation deeper than five feet without shoring, sloping or a trench box."
        : inc.hazard == "hoist" ? "Hoist car movement while a worker was entering or leaving; "
                                  "brake adjustment under review by the hoist vendor."
        : inc.hazard == "roof"  ? "Roof perimeter without guardrail or warning line; no anchorage "
                                  "for personal fall arrest."
                               : "Housekeeping: material and debris left in a passageway; slippery "
                                 "condition not cleared or sanded.");
    b.heading("7. Corrective actions");
    // The subject of the talk follows the height alone, not the hazard: any height above zero
    // selects fall protection, and zero selects housekeeping.
    b.para("Toolbox talk held with all trades on the following morning on " +
           std::string(inc.height_feet > 0 ? "fall protection, ladder and scaffold use"
                                           : "housekeeping and passageway maintenance") +
           ". The subcontractor was directed to submit a revised job hazard analysis before "
           "resuming the task. "
           "The incident was reported to the general contractor's insurance broker, " +
           c.coverage.broker + ".");
    b.heading("8. Notifications");
    b.field("Carrier notified", c.coverage.carrier + " (claim " + c.coverage.claim_number + ")");
    // The boundary is inclusive: 10 feet gives the OSHA reporting text, 9 feet the other one.
    b.field("OSHA", inc.height_feet >= 10
                        ? "In-patient hospitalization reported to OSHA within 24 hours"
                        : "Not reportable at time of report");
    b.field("Prepared by", inc.site_superintendent + ", Superintendent, " + inc.general_contractor);
    b.field("Reviewed by", "Site Safety Manager, " + inc.general_contractor);
    return b;
}

}  // namespace merid::server::demo::content
