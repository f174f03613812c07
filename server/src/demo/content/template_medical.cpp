/*
 * Builds a claimant's medical file as one BlockList that runs from the emergency visit through the
 * orthopedic consultation, any operation, physical therapy and pain management. Two local helpers
 * derive details the case does not store: an imaging line for each diagnosis and an arrival time
 * after the accident. The rest comes from the claimant, incident and injury fields, so the chart
 * tells the same accident as the other documents. Whether a surgery is recorded decides both the
 * emergency disposition and the presence of an operative report.
 */
#include <cstdio>

#include "civil_date.hpp"
#include "template_support.hpp"
#include "templates.hpp"
#include "text_util.hpp"

namespace merid::server::demo::content {
namespace {

// Chooses the kind of study by searching the diagnosis for lowercase keywords, and the first match
// wins. "disc herniation with annular tear" is therefore reported as a disc finding, not a tear.
// Text with no keyword gets the neutral last sentence.
std::string imaging_finding(const std::string& diagnosis) {
    if (diagnosis.find("disc") != std::string::npos)
        return "MRI: " + diagnosis + "; no acute fracture; mild facet arthropathy.";
    if (diagnosis.find("fracture") != std::string::npos)
        return "CT / X-ray: " + diagnosis + "; no dislocation of adjacent joints.";
    if (diagnosis.find("tear") != std::string::npos)
        return "MRI: " + diagnosis + " with joint effusion.";
    return "Imaging consistent with " + diagnosis + ".";
}

// "10:40 a.m." plus some minutes, in the same style.
std::string clock_after(const std::string& time_of_day, int minutes) {
    int hour = 0, minute = 0;
    char half = 'a';
    // The space before %c skips blanks and only the first letter of "a.m." or "p.m." is read.
    // Unless all three values are found, the text comes back unchanged, without the added minutes.
    if (std::sscanf(time_of_day.c_str(), "%d:%d %c", &hour, &minute, &half) != 3)
        return time_of_day;
    // Converts to minutes since midnight, where hour % 12 turns 12 into 0 before the afternoon's
    // 12 is added. For 10:40 a.m. plus 48 this is 640 + 48 = 688, printed as 11:28 a.m.
    int total = (hour % 12 + (half == 'p' ? 12 : 0)) * 60 + minute + minutes;
    // Wraps past midnight: 11:30 p.m. plus 48 is 1458, which becomes 18 and prints as 12:18 a.m.
    total %= 24 * 60;
    const int h24 = total / 60;
    char out[24];
    std::snprintf(out, sizeof out, "%d:%02d %s", h24 % 12 == 0 ? 12 : h24 % 12, total % 60,
                  h24 >= 12 ? "p.m." : "a.m.");
    return out;
}

}  // namespace

// The document argument is unnamed because the dates shown come from the case: visits are derived
// from the loss date, and the operation has its own date.
BlockList medical_record(const CaseSpec& c, const DocumentSpec&) {
    const auto& cl = c.claimant;
    const auto& inc = c.incident;
    const auto& inj = c.injuries;
    const CivilDate loss = CivilDate::parse(inc.loss_date);
    // Derives a repeatable number from the loss date alone. A day count of 19800 gives 19800 * 37
    // = 732600 and so MRN 4832600. For non-negative counts the result stays between 4100000 and
    // 4999999, so it keeps seven digits.
    const std::string mrn =
        "MRN " + std::to_string(4100000 + (loss.days_since_epoch() * 37) % 900000);
    const std::string sex = cl.female ? "female" : "male";
    // Position in the list sets the role: orthopedics, pain management, then physical therapy. At
    // least three providers are needed; at() throws std::out_of_range when one is absent, but
    // front() on an empty list is undefined behavior.
    const auto& ortho = inj.providers.front();
    const auto& pain = inj.providers.at(1);
    const auto& pt = inj.providers.at(2);

    BlockList b;
    b.title(upper(inj.emergency_facility));
    b.subtitle("Emergency Department Record");
    b.field("Patient", upper(cl.last_name) + ", " + upper(cl.first_name));
    b.field("Medical record number", mrn);
    b.field("Age / sex", std::to_string(cl.age_at_loss) + " / " + sex);
    b.field("Date of service", loss.long_form() + ", arrival " + clock_after(inc.time_of_day, 48));
    b.field("Arrival mode", capitalize_first(inj.transport));
    b.field("Employer / payer", (c.plaintiff_employer.empty() ? c.employer : c.plaintiff_employer) +
                                    " — Workers' Compensation");
    b.heading("Chief complaint");
    // Order matters here. Falling-object and hoist cases also carry a height, so they must be
    // tested before the general height check, which would otherwise record them as a fall by the
    // patient.
    b.para(inc.hazard == "falling_object"
               ? "Struck by a falling object (drop of approximately " +
                     std::to_string(inc.height_feet) + " feet) at a construction site."
           : inc.hazard == "hoist"
               ? "Injured when a construction hoist car dropped approximately " +
                     std::to_string(inc.height_feet) + " feet."
           : inc.height_feet > 0 ? "Fall from approximately " + std::to_string(inc.height_feet) +
                                       " feet at a construction site."
           : inc.hazard == "trench"
               ? std::string("Partial burial in a trench collapse at a construction site.")
               : std::string("Slip or trip and fall at same level at a construction site."));
    b.heading("History of present illness");
    b.para(std::to_string(cl.age_at_loss) + "-year-old " + sex + " " + cl.trade +
           " who reports that while " + inc.task + " " + inc.mechanism + ". " +
           capitalize_first(cl.he()) + " denies loss of consciousness" +
           (inc.hazard == "falling_object"
                ? ", although co-workers report a brief period of confusion"
                : "") +
           ". Complains of pain rated 8/10. No prior injury to the affected areas reported. " +
           (inc.harness_provided ? "Patient states a harness was worn but not connected."
                                 : "Patient states no harness was worn."));
    b.heading("Examination");
    b.para(
        "Alert and oriented x3. GCS 15. Vital signs stable. Tenderness, swelling and guarding over "
        "the injured areas; distal pulses intact; sensation grossly intact. Cervical collar "
        "applied in the field and maintained pending imaging.");
    b.heading("Imaging");
    for (const auto& dx : inj.diagnoses) b.indented(imaging_finding(dx));
    b.heading("Assessment");
    // Walks the diagnoses in the same order as the imaging list, so item 1 here matches the first
    // finding above.
    for (std::size_t i = 0; i < inj.diagnoses.size(); ++i)
        b.indented(std::to_string(i + 1) + ". " + capitalize_first(inj.diagnoses[i]));
    b.heading("Plan and disposition");
    // The same empty-surgery test controls the operative report below, so an admission for surgery
    // is followed by a report and a discharge is not.
    b.para(inj.surgery.empty()
               ? "Splinting and analgesia; discharged with instructions to follow up with "
                 "orthopedics within one week. Out of work pending follow-up."
               : "Orthopedic consultation in the department; admitted for operative management (" +
                     inj.surgery + ").");
    b.page_break();
    b.title(upper(ortho.facility));
    b.subtitle("Initial Consultation — " + ortho.specialty);
    b.field("Patient", cl.full_name());
    // The first office visit is set nine days after the loss, so an accident on March 3 gives a
    // visit on March 12.
    b.field("Date of visit", loss.plus_days(9).long_form());
    b.field("Provider", ortho.name);
    b.field("Date of injury", loss.long_form() + " (work-related)");
    b.para("The patient presents after a work injury on " + loss.long_form() + ". " +
           capitalize_first(cl.he()) + " was " + inc.task + " when " + inc.mechanism +
           ". Since then " + cl.he() +
           " reports persistent pain, stiffness and difficulty with lifting, climbing and "
           "prolonged standing.");
    b.para("Diagnoses: " + join_list(inj.diagnoses) +
           ". Causation: within a reasonable degree of medical certainty, the injuries described "
           "are causally related to the accident of " +
           loss.long_form() + " as described by the patient.");
    b.para("Work status: totally disabled from " + cl.trade +
           " duties at this time. Plan: physical therapy three times per week with " + pt.facility +
           "; pain management referral to " + pain.name + "; follow-up in four weeks.");
    if (!inj.surgery.empty()) {
        b.heading("Operative report");
        b.field("Date of surgery", long_date(inj.surgery_date));
        b.field("Surgeon", ortho.name);
        b.field("Procedure", capitalize_first(inj.surgery));
        // Takes the first diagnosis as the reason for the operation, so the condition treated by
        // surgery must lead the list.
        b.field("Preoperative diagnosis", capitalize_first(inj.diagnoses.front()));
        b.para(
            "The patient was brought to the operating room and placed under general anesthesia. "
            "The procedure was performed without complication; estimated blood loss was minimal. "
            "The patient tolerated the procedure well and was taken to recovery in stable "
            "condition.");
    }
    b.heading("Physical therapy progress note");
    b.field("Therapist", pt.name + ", " + pt.facility);
    // Starts from twelve visits and adds one for every two weeks out of work: 14 weeks gives 12 +
    // 7 = 19.
    b.field("Visits to date", std::to_string(12 + inj.weeks_out_of_work / 2));
    // The std::string(...) wrapper also groups the conditional, which would otherwise bind more
    // loosely than the + before it. The week count is printed only for a patient who has returned
    // to work.
    b.para(
        "Range of motion and strength improving but remain limited. Patient unable to climb "
        "ladders or lift over 20 pounds. Goals: return to functional baseline. " +
        std::string(inj.returned_to_work ? "Cleared for light duty at week " +
                                               std::to_string(inj.weeks_out_of_work) + "."
                                         : "Not yet cleared to return to work."));
    b.heading("Pain management note");
    b.field("Provider", pain.name + ", " + pain.facility);
    b.para(
        "Chronic pain at the injured sites, 6/10 with activity. Trigger point injections "
        "discussed; continue home exercise program and non-opioid analgesics. Prognosis guarded; "
        "permanency to be assessed at maximum medical improvement.");
    b.small("Produced pursuant to HIPAA-compliant authorization. Patient: " + cl.full_name() +
            ", " + mrn + ".");
    return b;
}

}  // namespace merid::server::demo::content
