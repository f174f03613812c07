/*
 * Builds the transcript of a plaintiff's pre-trial examination as a BlockList, with the facts in
 * the answers taken from one CaseSpec. plaintiff_deposition creates the list, passes it to
 * transcript_opening for the caption, appearances and stipulation, then appends questions and
 * answers. Blocks are added in reading order, so the order of calls is the order on the page. The
 * incident's hazard, height and equipment flags choose which lines of questioning appear, which
 * keeps the testimony in step with the kind of accident.
 */
#include <string_view>

#include "civil_date.hpp"
#include "template_support.hpp"
#include "templates.hpp"
#include "text_util.hpp"

namespace merid::server::demo::content {

// Appends to the caller's list, so it has to run before any testimony is added. Witness, capacity
// and host firm are parameters, and nothing in the body assumes that the witness is the plaintiff.
// The document supplies only the examination date.
void transcript_opening(BlockList& b, const CaseSpec& c, const DocumentSpec& d,
                        const std::string& witness, const std::string& capacity,
                        const std::string& host_firm) {
    b.centered("SUPREME COURT OF THE STATE OF NEW YORK");
    b.centered("COUNTY OF " + upper(c.county));
    b.colloquy(upper(c.claimant.full_name()) + ", Plaintiff, - against - " +
               defendant_names(c, true) + ", Defendants.");
    b.centered(index_label(c));
    b.spacer();
    // The 10:12 start is fixed text paired with the 12:47 p.m. adjournment that ends
    // plaintiff_deposition; together they imply a session of 2 hours 35 minutes.
    b.para("EXAMINATION BEFORE TRIAL of " + upper(witness) + ", " + capacity +
           ", pursuant to Notice, at the offices of " + host_firm + ", " +
           office_address(host_firm) + ", on " + long_date(d.document_date) +
           ", at 10:12 a.m., before a Notary Public of the State of New York.");
    b.heading("APPEARANCES:");
    b.para(upper(c.plaintiff_firm) +
           ", Attorneys for Plaintiff, BY: " + upper(c.plaintiff_attorney) + ", ESQ.");
    b.para(upper(c.defense_firm) + ", Attorneys for Defendant " + c.operating_entity +
           ", BY: " + upper(c.handling_attorney) + ", ESQ.");
    for (const auto& [role, firm] : c.counsel) {
        // Both firms skipped here already have a paragraph above. The defense firm is matched by
        // name rather than role, so its entry is dropped whatever role it carries.
        if (firm == c.defense_firm || role == "plaintiff") continue;
        // Any role other than third_party_defendant is credited to the last entry in defendants,
        // so that list must not be empty when such a firm is present.
        const std::string client = role == "third_party_defendant"
                                       ? "Third-Party Defendant " + c.third_party_defendant
                                       : "Defendant " + c.defendants.back();
        b.para(upper(firm) + ", Attorneys for " + client);
    }
    b.page_break();
    b.colloquy(
        "IT IS HEREBY STIPULATED AND AGREED by and between the attorneys for the respective "
        "parties that all objections, except as to the form of the question, are reserved to the "
        "time of trial.");
}

BlockList plaintiff_deposition(const CaseSpec& c, const DocumentSpec& d) {
    const auto& inc = c.incident;
    const auto& cl = c.claimant;
    const auto& inj = c.injuries;
    // An empty plaintiff_employer means the case-wide employer applies. The letters and the
    // medical record use the same fallback, so the documents name one employer.
    const std::string employer = c.plaintiff_employer.empty() ? c.employer : c.plaintiff_employer;
    const std::string examiner = upper(honorific(c.handling_attorney));
    const std::string defender = upper(honorific(c.plaintiff_attorney));
    const std::string loss = long_date(inc.loss_date);
    const bool ladder = inc.hazard == "ladder";
    // For a falling object, height_feet is the distance the object dropped, not how high the
    // worker stood, so a positive height is not enough by itself. A ladder at 12 feet gives true;
    // falling_object at 30 feet gives false, and the 30 goes into the drop question further down.
    const bool elevated = inc.height_feet > 0 && inc.hazard != "falling_object";

    BlockList b;
    transcript_opening(b, c, d, cl.full_name(), "the Plaintiff herein, taken by the Defendants",
                       c.defense_firm);
    b.colloquy(upper(cl.full_name()) +
               ", called as a witness, having been first duly sworn, testified as follows:");
    b.heading("EXAMINATION BY " + examiner + ":");
    b.q("Good morning. Please state your name for the record.");
    b.a(cl.full_name() + ".");
    b.q("What is your address?");
    b.a(cl.home_address + ".");
    b.q("On " + loss + ", who was your employer?");
    b.a(employer + ".");
    b.q("What was your job there?");
    b.a(std::string(std::string_view("aeiou").find(cl.trade.front()) == std::string_view::npos
                        ? "I'm a "
                        : "I'm an ") +
        cl.trade + "." +
        (cl.union_local.empty() ? std::string() : " I'm in " + cl.union_local + "."));
    b.q("Where were you working that day?");
    b.a("At " + inc.site_address + ". It was the " + inc.project + ".");
    b.q("Who gave you your assignments on that job?");
    b.a("My foreman, " + inc.directed_by + ". " + capitalize_first(pronoun(inc.directed_by)) +
        " told us every morning what to do.");
    b.q("Did anyone from " + inc.general_contractor + " ever tell you how to do your work?");
    b.a(inc.hazard == "debris" || inc.hazard == "floor_opening"
            ? "The super, " + inc.site_superintendent + ", walked the floors. " +
                  capitalize_first(pronoun(inc.site_superintendent)) +
                  " told us where to stage material and to keep the halls clear."
            : "Not how to do it. The super, " + inc.site_superintendent +
                  ", walked around and checked on things, but my foreman told me what to do.");
    b.q("What were you doing at the time of the accident?");
    b.a("I was " + inc.task + ".");
    // A falling-object case with no device gets neither of these two sets, because its own
    // questions come later.
    if (inc.worked_from_device) {
        b.q("What equipment were you using?");
        b.a("A " + inc.equipment + ".");
        b.q("Who provided that equipment?");
        b.a(ladder ? "It was there on the floor. I think it belonged to " + inc.general_contractor +
                         ", it had their name on it."
                   : std::string("It was set up when I got there. I didn't set it up."));
        b.q("Did you inspect it before you used it?");
        b.a("I looked at it. I didn't see anything wrong.");
    } else if (inc.hazard != "falling_object") {
        b.q("Describe the area where you were working.");
        b.a("I was " + inc.equipment_phrase + ".");
        b.q("How long had that condition been there?");
        b.a("At least since the day before. Everybody had to go past it.");
        b.q("Did you complain to anyone about it?");
        b.a("I told my foreman. " + capitalize_first(pronoun(inc.directed_by)) +
            " said the GC would take care of it.");
    }
    if (elevated) {
        b.q("How high off the ground were you when the accident happened?");
        b.a("About " + std::to_string(inc.height_feet) + " feet.");
        b.q("Were you provided with a safety harness that day?");
        b.a(inc.harness_provided ? "Yes, I had a harness."
                                 : "No. Nobody gave us harnesses for that work.");
        // The tie-off question makes sense only after a yes on the harness, so
        // anchor_point_available has no effect when none was provided.
        if (inc.harness_provided) {
            b.q("Was there anything to tie the harness off to?");
            b.a(inc.anchor_point_available ? "There was a beam clamp, but it was on the other side "
                                             "of the room. I would have had to keep moving it."
                                           : "No. There was nothing up there to tie off to.");
        }
        b.q("Did you ask anyone for any other equipment?");
        b.a(ladder ? "I asked my foreman for a taller ladder or a lift. " +
                         capitalize_first(pronoun(inc.directed_by)) + " said to use what we had."
                   : std::string("No."));
        b.q("Was anyone holding or securing the equipment for you?");
        b.a("No. Everybody was doing their own work.");
    }
    if (inc.hazard == "falling_object") {
        b.q("How far did the object fall before it hit you?");
        b.a("About " + std::to_string(inc.height_feet) + " feet. It came from above me.");
        b.q("Were you wearing a hard hat?");
        b.a("Yes. It got knocked off.");
        b.q("Was anyone signaling or keeping people out of the area under the load?");
        b.a("No. There was no flagman and no barricade.");
    }
    b.q("Tell us in your own words what happened.");
    // Uses the first-person wording of the accident; the tender letter and medical record use
    // inc.mechanism, so both fields have to tell the same event.
    b.a(capitalize_first(inc.mechanism_first_person) + ".");
    b.colloquy(defender + ": Note my objection to the extent that calls for a narrative.");
    if (inc.hazard != "falling_object") {
        b.q("What part of your body hit first?");
        // Trench is tested before height, so a trench case with a height above zero still gets the
        // answer about dirt instead of a landing on the feet.
        b.a(inc.hazard == "trench" ? "The dirt came down on my legs. I couldn't move them."
            : inc.height_feet > 0  ? "My feet and then my side. I put my hand out."
                                   : "My knee and my hand, then my back.");
    }
    b.q("Did anyone see the accident?");
    b.a(inc.witness + " was working near me. " + capitalize_first(pronoun(inc.witness)) +
        " came over right away.");
    b.q("Did you report the accident?");
    b.a("Yes, to " + inc.directed_by + ", and the super " + inc.site_superintendent +
        " came and took pictures.");
    b.q("How did you leave the site?");
    b.a("By " + inj.transport + ". They took me to " + inj.emergency_facility + ".");
    b.q("What injuries were you told you had?");
    b.a(capitalize_first(join_list(inj.diagnoses)) + ".");
    // An empty surgery string means no operation took place, and surgery_date is read only when
    // there was one.
    if (!inj.surgery.empty()) {
        b.q("Did you have surgery?");
        b.a("Yes, on " + long_date(inj.surgery_date) + ". It was " + inj.surgery + ".");
    }
    b.q("Who are you treating with now?");
    // Needs at least one provider. medical_record treats the same first entry as the orthopedic
    // provider, so transcript and chart name the same person.
    b.a(inj.providers.front().name + " for " + inj.providers.front().specialty +
        ", and physical therapy.");
    b.q("Have you returned to work?");
    b.a(inj.returned_to_work
            ? "Light duty, after about " + std::to_string(inj.weeks_out_of_work) + " weeks."
            : "No. I haven't worked since the accident.");
    b.q("Before " + loss + ", had you ever injured the same parts of your body?");
    b.a("No.");
    b.q("Have you been involved in any other accident, at work or in a car, before or since?");
    b.a("No.");
    b.q("Were you drinking or taking any medication that morning?");
    b.a("No.");
    b.colloquy(examiner +
               ": I have nothing further at this time. I reserve the balance of my time for the "
               "co-defendants.");
    b.colloquy("(Whereupon, the examination was adjourned at 12:47 p.m.)");
    return b;
}

}  // namespace merid::server::demo::content
