/*
 * Writes the deposition transcript of the general contractor's site superintendent, questioned by
 * the plaintiff's attorney. After transcript_opening and the oath, fixed questions alternate with
 * ones chosen by the incident. Two separate branches do the choosing: the first asks about the
 * equipment, the second about fall protection, shoring or housekeeping. The answers draw on the
 * same incident fields as the pleadings, so testimony and allegations describe the same accident.
 */
#include <algorithm>

#include "template_support.hpp"
#include "templates.hpp"
#include "text_util.hpp"

namespace merid::server::demo::content {

// The order of the calls is the order of the transcript, so each question has to be followed
// directly by its answer. The document spec is used just for the opening.
BlockList superintendent_deposition(const CaseSpec& c, const DocumentSpec& d) {
    const auto& inc = c.incident;
    const auto& cl = c.claimant;
    const std::string witness = inc.site_superintendent;
    // Repeats the rule of employer_of, which is local to the pleadings' source file. The two must
    // change together, or the testimony would name a different employer than the complaint.
    const std::string employer = c.plaintiff_employer.empty() ? c.employer : c.plaintiff_employer;
    // Speaker labels are the title and surname in capitals, such as "MR. KOWALSKI". The
    // plaintiff's attorney examines and the handling attorney objects.
    const std::string examiner = upper(honorific(c.plaintiff_attorney));
    const std::string defender = upper(honorific(c.handling_attorney));
    const std::string loss = long_date(inc.loss_date);

    BlockList b;
    // The contractor counts as a party when its name equals a defendant entry character for
    // character; a different spelling turns the superintendent into a non-party witness on the
    // title page.
    const bool gc_is_party = std::find(c.defendants.begin(), c.defendants.end(),
                                       inc.general_contractor) != c.defendants.end();
    transcript_opening(
        b, c, d, witness,
        (gc_is_party ? "a witness produced by Defendant " : "a non-party witness employed by ") +
            inc.general_contractor + ", taken by the Plaintiff",
        c.plaintiff_firm);
    b.colloquy(upper(witness) +
               ", called as a witness, having been first duly sworn, testified as follows:");
    b.heading("EXAMINATION BY " + examiner + ":");
    b.q("By whom are you employed?");
    b.a(inc.general_contractor + ".");
    b.q("What was your position on the project at " + inc.site_address + "?");
    b.a("Site superintendent. I was there every day from mobilization.");
    b.q("What were your duties?");
    b.a("Coordinating the trades, the schedule and deliveries, and walking the floors every "
        "morning with our site safety manager.");
    b.q("Did " + inc.general_contractor + " have the authority to stop unsafe work?");
    b.a("Yes. Anybody on our staff could stop work if they saw something unsafe.");
    b.q("Who supervised the workers of " + employer + "?");
    b.a("Their own foreman, " + inc.directed_by +
        ". We told the subs what areas were ready; they decided how to do their work.");
    b.colloquy(defender + ": Objection to form.");
    b.q("You can answer.");
    b.a("Their foreman gave them their instructions. I didn't tell their people how to do their "
        "job.");
    // worked_from_device is tested before the falling-object case, so it wins if both apply. Among
    // devices, just "ladder" and "hoist" have their own answers; another hazard value falls
    // through to the scaffold answer, which assigns the equipment to the employer. A new kind of
    // device therefore needs its own case here.
    if (inc.worked_from_device) {
        b.q("Who furnished the " + inc.equipment + " the plaintiff was using?");
        b.a(inc.hazard == "ladder" ? "We kept some ladders on site for general use. The subs were "
                                     "supposed to bring their own, but they used ours sometimes."
            : inc.hazard == "hoist"
                ? "The hoist was rented by us and run by a licensed operator on our payroll."
                : "The scaffold was erected by " + employer + ". It was their scaffold.");
    } else if (inc.hazard == "falling_object") {
        b.q("Who was responsible for rigging and securing the " + inc.equipment + "?");
        b.a("The crew doing the pick. Nobody from the other trades was supposed to be under the "
            "load.");
        b.q("Was the area under the load barricaded or flagged?");
        b.a("It was supposed to be. I can't say it was at that moment.");
    } else {
        // Reached when the plaintiff used no device and nothing fell, for example debris or a
        // trench. Debris gets the housekeeping answer and the rest the more general one.
        b.q("Before " + loss + ", were you aware of the " + inc.equipment + "?");
        b.a(inc.hazard == "debris"
                ? "Housekeeping was each trade's responsibility. We had a laborer cleaning the "
                  "floors, but I don't recall that specific condition."
                : "I knew the area was being worked on. I don't recall anyone complaining about "
                  "it.");
    }
    // This choice does not depend on the one above. A falling-object incident counts as
    // elevation-related, so its witness answers the rigging questions and then these as well.
    if (elevation_related(c)) {
        b.q("What was the fall protection policy on the project?");
        b.a("One hundred percent tie-off above six feet. It's in our site safety plan and it was "
            "covered at orientation.");
        b.q("Who was responsible for giving the plaintiff a harness?");
        // The possessive opens the sentence here, so its first letter is raised, "his" becoming
        // "His".
        b.a(capitalize_first(cl.his()) +
            " employer. Under the subcontract the subs furnish their own people's fall "
            "protection.");
        b.q("Were there anchorage points in the area where the plaintiff was working?");
        // The complaint reads the same flag when it describes a harness without an anchorage
        // point, so the testimony and the pleading cannot contradict each other on it.
        b.a(inc.anchor_point_available ? "Yes. There were beam clamps available in that area."
                                       : "Not in that area at that time, no.");
    } else if (inc.hazard == "trench") {
        b.q("Was there shoring or a trench box in that excavation?");
        b.a("No. The utility sub was supposed to bring a box for anything over five feet. It "
            "hadn't arrived.");
    } else {
        // elevation_related is false just for "debris" and "trench", and the trench was handled
        // above, so debris is the one hazard that arrives here.
        b.q("Who was responsible for keeping the passageways clear?");
        b.a("Each trade cleans up after itself, and we had a laborer doing general cleanup every "
            "afternoon.");
    }
    b.q("Were you present when the accident happened?");
    b.a("No. I got there about ten minutes after. " + cl.first_name +
        " was on the floor and the foreman was with " + cl.him() + ".");
    b.q("What did you do?");
    b.a("I made sure 911 was called, secured the area, took photographs and took a statement "
        "from " +
        inc.witness + ". Then I prepared the incident report.");
    b.q("What did " + inc.witness + " tell you?");
    // The mechanism follows "That" directly and has to be a clause without a closing period. It is
    // the wording the complaint alleges, so the eyewitness account supports it.
    b.a("That " + inc.mechanism + ".");
    b.q("Was anyone from " + inc.general_contractor +
        " disciplined or retrained after the accident?");
    b.a("We held a toolbox talk for all trades the next morning. " + employer +
        " had to give us a new job hazard analysis.");
    b.q("Did " + employer + " provide a certificate of insurance before starting work?");
    // Citing the subcontract number links this testimony to the contract data of the same case.
    b.a("Yes. Our office gets the certificate before any sub mobilizes. That's under subcontract " +
        c.contract.subcontract_number + ".");
    b.q("Had there been any prior accidents on this project involving the same kind of work?");
    b.a("Not that I'm aware of.");
    b.colloquy(examiner + ": Thank you. I have nothing further.");
    // The closing time is fixed text and does not depend on how many questions the branches added.
    b.colloquy("(Whereupon, the examination was concluded at 11:58 a.m.)");
    return b;
}

}  // namespace merid::server::demo::content
