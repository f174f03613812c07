/*
 * Builds the two papers the plaintiff serves in a demo case, a summons with verified complaint and
 * a bill of particulars, as lists of text blocks. Both take their facts from the same CaseSpec,
 * while DocumentSpec supplies just the date, so the two papers tell one story. Each opens with
 * court_caption, numbers its content through a local lambda over a counter, and ends with
 * attorney_signature and a verification. The result of elevation_related decides whether Labor Law
 * § 240(1) appears, and that test has to be the same wherever a statute, heading or clause depends
 * on it.
 */
#include <algorithm>

#include "civil_date.hpp"
#include "template_support.hpp"
#include "templates.hpp"
#include "text_util.hpp"

namespace merid::server::demo::content {
namespace {

// Semicolons keep entries apart when an entry has commas of its own, such as a surgery date. Three
// items give "a; b; and c", two give "a; and b", one is returned bare and an empty list gives an
// empty string.
std::string semicolon_list(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out.append(i + 1 == items.size() ? "; and " : "; ");
        out.append(items[i]);
    }
    return out;
}

// The plaintiff's own employer wins when it is filled in; an empty field means the case-wide
// employer is also the plaintiff's. Both pleadings resolve the name here so that they name the
// same company.
std::string employer_of(const CaseSpec& c) {
    return c.plaintiff_employer.empty() ? c.employer : c.plaintiff_employer;
}

// Appends the date line and signature block for one side. The role is compared with the exact text
// "plaintiff"; a different value, including another capitalization, signs for the defense with the
// handling attorney and the operating entity. An empty date prints as "a date not stated" through
// long_date.
void attorney_signature(BlockList& b, const CaseSpec& c, const std::string& dated,
                        const std::string& role) {
    b.spacer();
    // The signing place follows the county: Nassau and Suffolk sign in Mineola, other counties in
    // New York. The std::string conversion is required, because the conditional yields a plain
    // character pointer that cannot be added to a literal.
    b.para("Dated: " +
           std::string(c.county == "Nassau" || c.county == "Suffolk" ? "Mineola" : "New York") +
           ", New York\n       " + long_date(dated));
    b.indented(upper(role == "plaintiff" ? c.plaintiff_firm : c.defense_firm) + "\nBy: " +
               (role == "plaintiff" ? c.plaintiff_attorney : c.handling_attorney) + ", Esq.\n" +
               (role == "plaintiff" ? "Attorneys for Plaintiff\n"
                                    : "Attorneys for Defendant " + c.operating_entity + "\n") +
               office_address(role == "plaintiff" ? c.plaintiff_firm : c.defense_firm));
}

}  // namespace

// Puts two papers into one block list: the summons, a page break, then the complaint under its own
// caption. The causes of action run in the order § 200, § 240(1) when the incident is
// elevation-related, and § 241(6). The text fields are spliced in unchecked, so an empty one
// leaves a gap in its sentence.
BlockList verified_complaint(const CaseSpec& c, const DocumentSpec& d) {
    const auto& inc = c.incident;
    const auto& cl = c.claimant;
    const std::string employer = employer_of(c);
    BlockList b;
    court_caption(b, c, "SUMMONS");
    b.para("TO THE ABOVE-NAMED DEFENDANTS:");
    b.para(
        "YOU ARE HEREBY SUMMONED to answer the verified complaint in this action and to serve a "
        "copy of your answer on the "
        "plaintiff's attorneys within twenty (20) days after the service of this summons, "
        "exclusive of the day of service, "
        "or within thirty (30) days after service is complete if this summons is not personally "
        "delivered to you within "
        "the State of New York. In case of your failure to answer, judgment will be taken against "
        "you by default for the "
        "relief demanded in the complaint.");
    b.para("Plaintiff designates " + c.county +
           " County as the place of trial. The basis of venue is the location of the "
           "premises where the occurrence took place, " +
           inc.site_address + " (CPLR 503(a)).");
    // The summons is signed separately, before the page break, because it is a paper in its own
    // right; the complaint gets a second signature with the same date at its end.
    attorney_signature(b, c, d.document_date, "plaintiff");
    b.page_break();
    court_caption(b, c, "VERIFIED COMPLAINT");
    b.para("Plaintiff " + cl.full_name() + ", by " + cl.his() + " attorneys, " + c.plaintiff_firm +
           ", complaining of the defendants, respectfully alleges upon information and belief:");
    b.heading("AS AND FOR A FIRST CAUSE OF ACTION (Labor Law § 200 and common-law negligence)");
    // The counter is captured by reference and is not reset at a heading, so allegations are
    // numbered straight through the causes of action. Text that must stay unnumbered, such as the
    // introduction and the demand for judgment, goes to b.para directly.
    int n = 1;
    auto para = [&](const std::string& text) { b.para(std::to_string(n++) + ". " + text); };
    para(
        "At all times herein mentioned, plaintiff was and is a resident of the State of New York, "
        "residing at " +
        cl.home_address + ".");
    para("At all times herein mentioned, defendant " + inc.property_owner +
         " was the owner of the premises known as " + inc.site_address + " (the “Premises”).");
    para("At all times herein mentioned, defendant " + inc.general_contractor +
         " was the general contractor and/or construction manager for the " + inc.project +
         " at the Premises (the “Project”).");
    // With a single defendant, this adds an allegation that it owned and controlled everything.
    // The addition shifts later numbers: the employment allegation is number 5 here and number 4
    // when there are several defendants. Because the numbers come from the counter, do not write
    // one into the text as a cross-reference.
    if (c.defendants.size() == 1) {
        para("Defendant " + c.defendants.front() +
             " owned, operated, managed, maintained and controlled the Premises and the Project.");
    }
    para("On " + long_date(inc.loss_date) + ", plaintiff was employed by " + employer +
         ", a subcontractor on the Project, as a " + cl.trade + ".");
    // The task, equipment phrase and mechanism are joined into one sentence, so they have to be
    // fragments without a closing period, and the task must read well after "was". The bill of
    // particulars and the superintendent's testimony reuse the mechanism under the same rule.
    para("On that date, while plaintiff was " + inc.task + ", " + inc.equipment_phrase + ", " +
         inc.mechanism + ".");
    // Debris and trench incidents take the passageway wording, other hazards the elevation
    // wording.
    para(
        "Defendants, their agents, servants and employees were negligent in failing to provide "
        "plaintiff with a safe place to work; in failing to provide proper protection for "
        "workers " +
        std::string(elevation_related(c) ? "exposed to elevation-related hazards"
                                         : "in passageways and work areas") +
        "; in directing, supervising and controlling the work; and in permitting a dangerous "
        "condition of which they had actual and constructive notice to exist.");
    // The sentence needs at least one diagnosis, since join_list returns an empty string for an
    // empty list.
    para(
        "By reason of the foregoing, plaintiff sustained serious and permanent personal injuries, "
        "including " +
        join_list(c.injuries.diagnoses) + ".");
    // This block holds the § 240(1) claim as a unit. Leaving it out also changes the ordinal of
    // the next heading, which repeats the same test.
    if (elevation_related(c)) {
        b.heading("AS AND FOR A SECOND CAUSE OF ACTION (Labor Law § 240(1))");
        para("Plaintiff repeats each of the foregoing allegations.");
        para(
            "Labor Law § 240(1) imposed upon defendants, as owner and general contractor, a "
            "nondelegable duty to furnish or erect, and cause to be furnished or erected, "
            "scaffolding, hoists, stays, ladders, slings, hangers, blocks, pulleys, braces, irons, "
            "ropes and other devices so constructed, placed and operated as to give proper "
            "protection to plaintiff.");
        // Two independent choices build this sentence. The first depends on whether the plaintiff
        // worked from a device, the second on the harness, and anchor_point_available matters just
        // when a harness was provided. With a device and no harness, the equipment "did not give
        // proper protection" and "no safety harness" was provided. The harness clauses end with a
        // comma because the fixed ending starts with " and that failure".
        para(
            "Defendants failed to do so: " +
            std::string(
                inc.worked_from_device
                    ? "the " + inc.equipment + " did not give proper protection, "
                    : "no device protected plaintiff against the elevation-related hazard, ") +
            std::string(
                inc.harness_provided
                    ? (inc.anchor_point_available
                           ? "and the harness provided was not tied off to the available anchorage,"
                           : "the harness provided had no anchorage point to which it could be "
                             "secured,")
                    : "no safety harness, lanyard or other fall-arrest device was provided,") +
            " and that failure was a proximate cause of plaintiff's injuries.");
    }
    // The § 241(6) claim is third after a § 240(1) claim and second without one. If this test and
    // the one guarding the block above differed, the headings would skip or repeat an ordinal.
    b.heading(std::string("AS AND FOR A ") + (elevation_related(c) ? "THIRD" : "SECOND") +
              " CAUSE OF ACTION (Labor Law § 241(6))");
    para("Plaintiff repeats each of the foregoing allegations.");
    // The Industrial Code sections come from the incident, and the bill of particulars lists the
    // same ones, so a change to the case data reaches both papers.
    para(
        "Defendants violated Labor Law § 241(6) in that the area in which plaintiff worked was not "
        "so constructed, shored, equipped, guarded, arranged, operated and conducted as to provide "
        "reasonable and adequate protection and safety, in violation of the Industrial Code, "
        "including " +
        join_list(inc.industrial_code_sections) + ".");
    para(
        "As a result, plaintiff has been damaged in a sum that exceeds the jurisdictional limits "
        "of all lower courts that would otherwise have jurisdiction.");
    b.para(
        "WHEREFORE, plaintiff demands judgment against the defendants, jointly and severally, on "
        "each cause of action in an amount to be determined at trial, together with the costs and "
        "disbursements of this action.");
    attorney_signature(b, c, d.document_date, "plaintiff");
    // Here the attorney verifies on the plaintiff's behalf, so the text speaks of "the affirmant";
    // the bill of particulars is instead sworn by the plaintiff in the first person.
    b.heading("ATTORNEY'S VERIFICATION");
    b.para(
        "The undersigned, an attorney admitted to practice in the courts of the State of New York, "
        "affirms under penalty of perjury that he or she is a member of " +
        c.plaintiff_firm +
        ", attorneys for plaintiff; has read the foregoing verified complaint and knows its "
        "contents, which are true to the affirmant's own knowledge except as to matters stated "
        "upon information and belief, which the affirmant believes to be true. This verification "
        "is made by the attorney because plaintiff resides outside the county in which the "
        "attorney maintains an office (CPLR 3020(d)(3)).");
    return b;
}

// Answers eleven demands in a fixed order. No item is conditional, so the numbering is the same
// for each case and the facts change just the answers. Durations and amounts that the case does
// not store are computed from its other fields, which makes the result repeatable.
BlockList bill_of_particulars(const CaseSpec& c, const DocumentSpec& d) {
    const auto& inc = c.incident;
    const auto& cl = c.claimant;
    const auto& inj = c.injuries;
    const std::string employer = employer_of(c);
    BlockList b;
    court_caption(b, c, "VERIFIED BILL OF PARTICULARS");
    b.para("Plaintiff " + cl.full_name() + ", by " + cl.his() + " attorneys, " + c.plaintiff_firm +
           ", as and for a Verified Bill of Particulars in response to the demand of defendant " +
           c.operating_entity + ", alleges as follows:");
    int n = 1;
    // Unlike the complaint, the number goes into the heading with the demand, and the answer
    // follows as an unnumbered paragraph.
    auto item = [&](const std::string& demand, const std::string& answer) {
        b.heading(std::to_string(n++) + ". " + demand);
        b.para(answer);
    };
    item("Date and approximate time of day of the occurrence.",
         long_date(inc.loss_date) + ", at approximately " + inc.time_of_day + ".");
    item("Approximate location of the occurrence.", "The construction site at " + inc.site_address +
                                                        ", where the " + inc.project +
                                                        " was under way.");
    // The equipment plays one of two parts: something the defendants furnished when the plaintiff
    // worked from it, otherwise a condition they allowed to exist. Debris and trench incidents add
    // no fall-protection clause, in line with the complaint leaving out § 240(1) for them.
    item(
        "General statement of the acts or omissions constituting the negligence claimed.",
        "Plaintiff, a " + cl.trade + " employed by " + employer + ", was " + inc.task + ", " +
            inc.equipment_phrase + ", when " + inc.mechanism +
            ". Defendants were negligent in failing to provide a safe place to work; " +
            (inc.worked_from_device
                 ? "in furnishing a " + inc.equipment +
                       " that was unsecured, defective and inadequate for the task; "
                 : "in permitting the " + inc.equipment +
                       " to exist and in failing to guard against it; ") +
            (!elevation_related(c) ? std::string()
             : inc.harness_provided && !inc.anchor_point_available
                 ? std::string(
                       "in failing to provide an anchorage point for the harness that was issued; ")
                 : std::string("in failing to provide safety harnesses, lanyards, lifelines and "
                               "anchorage points; ")) +
            "in failing to inspect the work area; in failing to coordinate the trades; and in "
            "failing to enforce the site safety plan. The work was directed by " +
            employer + " foreman " + inc.directed_by + " under the overall supervision of " +
            inc.general_contractor + " superintendent " + inc.site_superintendent + ".");
    // labor_law_claims applies the same elevation test as the complaint, so the statutes listed
    // here match the causes of action pleaded there.
    item("Statutes, rules and regulations claimed to have been violated.",
         labor_law_claims(c) + "; the Industrial Code, 12 NYCRR Part 23, including " +
             join_list(inc.industrial_code_sections) +
             "; and the applicable OSHA regulations, 29 CFR Part 1926, as evidence of negligence.");
    // § 200 is left out of the closing sentence in both variants, although it is pleaded in both,
    // because the sentence lists just the claims for which the text says notice is not required.
    item("Notice.",
         "Defendants created the conditions complained of and had actual notice of them. In the "
         "alternative, the conditions existed for a sufficient length of time that defendants, in "
         "the exercise of reasonable care, should have discovered and remedied them. Notice is not "
         "required for plaintiff's claims under " +
             std::string(elevation_related(c) ? "Labor Law §§ 240(1) and 241(6)."
                                              : "Labor Law § 241(6)."));
    // A copy is taken because entries are added below and the case itself is const.
    std::vector<std::string> injuries = inj.diagnoses;
    // An empty surgery field means there was none. The same test drives the hospital stay and the
    // medical expenses below, so the three answers agree.
    if (!inj.surgery.empty())
        injuries.push_back("status post " + inj.surgery + " performed on " +
                           long_date(inj.surgery_date));
    // These two entries go in unconditionally, so the list has at least two items even without a
    // diagnosis. The first contains a comma, which is why semicolon_list is used here and not
    // join_list.
    injuries.push_back("limitation of motion, weakness and chronic pain");
    injuries.push_back("need for future medical care, including possible further surgery");
    item("Statement of the injuries and description of those claimed to be permanent.",
         "Plaintiff sustained the following injuries: " + semicolon_list(injuries) +
             ". All of the foregoing injuries are claimed to be permanent and progressive, with "
             "resultant loss of enjoyment of life.");
    // The stay with surgery is three days plus one for each diagnosis, so two diagnoses give 5
    // days. Without surgery the plaintiff is treated and released on the day of the accident.
    item("Length of time confined to hospital.",
         inj.surgery.empty()
             ? "Plaintiff was treated and released from the emergency department of " +
                   inj.emergency_facility + " on the date of the occurrence."
             : "Plaintiff was admitted to " + inj.emergency_facility +
                   " and confined for approximately " +
                   std::to_string(3 + static_cast<int>(inj.diagnoses.size())) +
                   " days in connection with surgery.");
    // Both periods are fractions of the weeks out of work, cut down by integer division and then
    // given a minimum. For 26 weeks this gives 4 in bed and 13 at home; for 3 weeks the divisions
    // give 0 and 1, which the minimums raise to 1 and 2.
    item("Length of time confined to bed and home.",
         "Plaintiff was confined to bed for approximately " +
             std::to_string(std::max(1, inj.weeks_out_of_work / 6)) +
             " weeks and to home for approximately " +
             std::to_string(std::max(2, inj.weeks_out_of_work / 2)) +
             " weeks, intermittently thereafter.");
    item("Length of time incapacitated from employment.",
         "Plaintiff was incapacitated from employment as a " + cl.trade + " for " +
             std::to_string(inj.weeks_out_of_work) + " weeks" +
             (inj.returned_to_work
                  ? ", returning to light duty thereafter."
                  : " and remains totally disabled from construction work as of this date."));
    // The wage varies with age but is the same on each run. At age 40 the remainder is 6, giving
    // 1450 + 150 = 1600; for nonnegative ages the result lies between 1450 and 1850.
    const long long weekly = 1450 + 25LL * (cl.age_at_loss % 17);
    // At 1600 a week, 26 weeks come to $41,600. Medical expenses start from a base, add a sum per
    // provider and add the surgery amount if there was one: three providers give $50,300, or
    // $142,300 with surgery.
    item("Total amounts claimed as special damages.",
         "Lost earnings: approximately " + dollars(weekly) + " per week for " +
             std::to_string(inj.weeks_out_of_work) + " weeks, or " +
             dollars(weekly * inj.weeks_out_of_work) +
             ", continuing. Medical and hospital expenses: approximately " +
             dollars(38000 + 4100LL * static_cast<long long>(inj.providers.size()) +
                     (inj.surgery.empty() ? 0 : 92000)) +
             " to date, paid in part by the workers' compensation carrier of " + employer +
             ", which asserts a lien.");
    // Each provider leaves a trailing "; " so that the emergency facility can follow as the last
    // entry after "and". This relies on there being at least one provider.
    std::string providers;
    for (const auto& p : inj.providers)
        providers += p.name + " (" + p.specialty + "), " + p.facility + "; ";
    item("Names and addresses of treating physicians and facilities.",
         providers + "and " + inj.emergency_facility + ".");
    attorney_signature(b, c, d.document_date, "plaintiff");
    b.heading("VERIFICATION");
    b.para("STATE OF NEW YORK, COUNTY OF " + upper(c.county) + ", ss.:\n" + cl.full_name() +
           ", being duly sworn, deposes and says: I am the plaintiff in this action. I have read "
           "the foregoing Verified Bill of Particulars and know its contents; the same is true to "
           "my own knowledge, except as to matters stated to be alleged upon information and "
           "belief, and as to those matters I believe them to be true.");
    // The oath carries the document date, the same one used in the attorney's signature block, so
    // the two cannot drift apart.
    b.indented(cl.full_name() + "\nSworn to before me on " + long_date(d.document_date) +
               "\nNotary Public, State of New York");
    return b;
}

}  // namespace merid::server::demo::content
