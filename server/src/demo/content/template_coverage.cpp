/*
 * Writes the two contracts that decide who pays for the accident: the liability policy of the
 * defendant entity and the subcontract with the injured worker's employer. Each function fills its
 * own BlockList in reading order and mixes fixed clauses with names, dates and amounts from the
 * case. They share no state, but their wording is linked, since the policy makes cover depend on
 * indemnity and insurance promises that the subcontract contains. A change to a clause in one
 * should therefore be checked against the other.
 */
#include "civil_date.hpp"
#include "template_support.hpp"
#include "templates.hpp"
#include "text_util.hpp"

namespace merid::server::demo::content {

// The document spec is left unnamed because nothing in it is used; the dates printed come from the
// coverage data.
BlockList insurance_policy(const CaseSpec& c, const DocumentSpec&) {
    const auto& cov = c.coverage;
    const auto& inc = c.incident;
    // The policy belongs to either the property owner or the contractor, and this comparison
    // decides which. It is an exact string match, so the two names must be spelled alike for the
    // insured to count as the owner. Any other entity is described as a general contractor.
    const bool insured_is_owner = c.operating_entity == inc.property_owner;
    BlockList b;
    b.title(upper(cov.carrier));
    b.subtitle("Commercial General Liability Coverage — Declarations");
    b.field("Policy number", cov.policy_number);
    b.field("Named insured", c.operating_entity);
    // An owner is given the site itself as its address. A contractor gets the result of
    // office_address(), the same helper and, when the names match, the same argument as the
    // certificate holder line of the subcontract rider.
    b.field("Mailing address",
            insured_is_owner ? inc.site_address : office_address(c.operating_entity));
    b.field("Policy period", long_date(cov.policy_start) + " to " + long_date(cov.policy_end) +
                                 ", 12:01 a.m. standard time at the named insured's address");
    b.field("Form of business", "Limited liability company / corporation");
    b.field("Business description",
            insured_is_owner ? "Lessor's risk — owner of real property under construction"
                             : "General contractor — commercial and residential construction");
    b.field("Producer", cov.broker);
    b.heading("Limits of insurance");
    // Two amounts feed four limits: the occurrence figure is repeated for personal and advertising
    // injury, and the aggregate for completed operations. The medical and premises lines are fixed
    // text and do not follow the case.
    b.field("Each occurrence limit", dollars(cov.per_occurrence));
    b.field("General aggregate limit", dollars(cov.aggregate) + " (per project, CG 25 03)");
    b.field("Products-completed operations aggregate", dollars(cov.aggregate));
    b.field("Personal and advertising injury limit", dollars(cov.per_occurrence));
    b.field("Damage to premises rented to you", "$300,000 any one premises");
    b.field("Medical expense limit", "Excluded");
    // Zero stands for no deductible and is printed as a word, not as an amount.
    b.field("Deductible / SIR",
            cov.deductible == 0 ? "None"
                                : dollars(cov.deductible) +
                                      " per occurrence, bodily injury, including claim expense");
    b.heading("Scheduled locations and projects");
    b.field("Location 1", inc.site_address + " — " + inc.project);
    // The schedule lists more forms than are reproduced. Only the coverage form, CG 20 10 and the
    // action over endorsement have text further down, in excerpt; the others appear here by title
    // alone.
    b.heading("Forms and endorsements");
    b.field("CG 00 01 04 13", "Commercial General Liability Coverage Form");
    b.field(
        "CG 20 10 04 13",
        "Additional Insured — Owners, Lessees or Contractors — Scheduled Person or Organization");
    b.field("CG 20 37 04 13",
            "Additional Insured — Owners, Lessees or Contractors — Completed Operations");
    // Listed but marked as not attached. Exclusion b below keeps its exception for an "insured
    // contract", which is what the indemnity in a subcontract relies on, so this note should not
    // be dropped without rereading that clause.
    b.field("CG 21 39 10 93", "Contractual Liability Limitation (not attached)");
    b.field("MIC-AO 01 19", "Action Over / Injury to Employees of Contractors — Limited Exclusion");
    b.field("IL 00 21 09 08", "Nuclear Energy Liability Exclusion");
    b.small(
        "These declarations, together with the coverage form and endorsements, complete the "
        "policy. Countersigned by the producer on " +
        long_date(cov.policy_start) + ".");
    // No case data is used from here to the return. The policy wording is the same for every case,
    // and what varies is confined to the declarations above.
    b.page_break();
    b.title("COMMERCIAL GENERAL LIABILITY COVERAGE FORM");
    b.small(
        "Throughout this policy “you” and “your” refer to the named insured shown in the "
        "Declarations; “we”, “us” and “our” refer to the company providing this insurance.");
    b.heading("SECTION I — COVERAGE A: BODILY INJURY AND PROPERTY DAMAGE LIABILITY");
    b.para(
        "1. Insuring agreement. We will pay those sums the insured becomes legally obligated to "
        "pay as damages because of “bodily injury” or “property damage” to which this insurance "
        "applies, and we have the right and duty to defend the insured against any “suit” seeking "
        "those damages. We have no duty to defend a suit seeking damages to which this insurance "
        "does not apply. This insurance applies only if the bodily injury is caused by an "
        "“occurrence” that takes place in the “coverage territory” during the policy period.");
    b.para("2. Exclusions. This insurance does not apply to:");
    // Clause letters and numbers are part of the text and are not generated. They skip on purpose
    // of an excerpt: the exclusions go from b to e and the conditions from 2 to 4, so do not
    // renumber them into a run.
    b.indented(
        "a. Expected or intended injury. Bodily injury expected or intended from the standpoint of "
        "the insured.");
    b.indented(
        "b. Contractual liability. Bodily injury for which the insured is obligated to pay damages "
        "by reason of the assumption of liability in a contract or agreement. This exclusion does "
        "not apply to liability for damages assumed in a contract that is an “insured contract”, "
        "provided the bodily injury occurs after the contract is executed.");
    b.indented(
        "e. Employer's liability. Bodily injury to an “employee” of the insured arising out of and "
        "in the course of employment by the insured, or performing duties related to the conduct "
        "of the insured's business.");
    b.heading("SECTION IV — CONDITIONS");
    b.para(
        "2. Duties in the event of occurrence, offense, claim or suit. You must see to it that we "
        "are notified as soon as practicable of an occurrence which may result in a claim, "
        "including how, when and where it took place, the names and addresses of injured persons "
        "and witnesses, and the nature and location of any injury. If a claim is made or suit is "
        "brought, you must immediately record the specifics and notify us in writing as soon as "
        "practicable, and immediately send us copies of any demands, notices, summonses or legal "
        "papers received.");
    // This condition puts the policy behind cover that its holder enjoys as an additional insured
    // elsewhere. It mirrors paragraph 5.2 of the subcontract, which makes the subcontractor's
    // insurance primary and non-contributory, so both documents give the same order of payment.
    b.para(
        "4. Other insurance. This insurance is primary except when it is excess over any other "
        "insurance available to you as an additional insured on another's policy, including "
        "coverage required of your subcontractors by written contract.");
    b.heading("ADDITIONAL INSURED — OWNERS, LESSEES OR CONTRACTORS (CG 20 10)");
    // The schedule names no one; it admits whoever a written contract requires. The contract must
    // be signed before the loss, so the subcontract date in the case data has to be earlier than
    // the loss date for the clause to apply.
    b.para(
        "Schedule: any person or organization whom you are required to add as an additional "
        "insured on this policy under a written contract or agreement executed prior to the loss.");
    b.para(
        "Section II — Who Is An Insured is amended to include as an additional insured the person "
        "or organization shown in the Schedule, but only with respect to liability for bodily "
        "injury caused, in whole or in part, by your acts or omissions or the acts or omissions of "
        "those acting on your behalf in the performance of your ongoing operations for the "
        "additional insured.");
    b.heading("ACTION OVER / INJURY TO EMPLOYEES OF CONTRACTORS — LIMITED EXCLUSION");
    // The exclusion is lifted only if a written contract made before the accident asks for
    // defense, indemnity and primary additional insured status, and a certificate was obtained.
    // The subcontract supplies the promises in 4.1 and 5.2 and the duty to deliver certificates in
    // 5.3. Taking one of those out of the subcontract would change the answer to the coverage
    // question this clause raises.
    b.para(
        "This insurance does not apply to bodily injury to any employee of any contractor or "
        "subcontractor arising out of work performed for you, unless, prior to the occurrence, you "
        "obtained a written contract requiring that contractor or subcontractor to defend, "
        "indemnify and name you as additional insured on a primary and non-contributory basis, and "
        "obtained a certificate of insurance evidencing that coverage.");
    return b;
}

// Article and paragraph numbers are typed into the text and are cited elsewhere: the court
// decision refers to Article 4 as the indemnity. Moving an article means changing that reference
// too.
BlockList subcontract(const CaseSpec& c, const DocumentSpec&) {
    const auto& inc = c.incident;
    const auto& k = c.contract;
    // Same choice as in the accident report: the worker's own employer if set, otherwise the
    // general employer field. The subcontractor who signs here is thus the employer named in the
    // report.
    const std::string sub = c.plaintiff_employer.empty() ? c.employer : c.plaintiff_employer;
    BlockList b;
    b.title("SUBCONTRACT AGREEMENT No. " + k.subcontract_number);
    b.para("This Subcontract Agreement is made on " + long_date(k.subcontract_date) + " between " +
           inc.general_contractor + " (the “Contractor”) and " + sub +
           " (the “Subcontractor”) for work on the " + inc.project + " at " + inc.site_address +
           " (the “Project”), owned by " + inc.property_owner + " (the “Owner”).");
    b.heading("ARTICLE 1 — SCOPE OF WORK");
    // The scope is placed between "the" and "work", so it has to be a bare description of a trade
    // or task, without an article of its own. The accident report prints the same string in
    // parentheses after the subcontract number.
    b.para(
        "The Subcontractor shall furnish all labor, supervision, materials, tools, equipment, "
        "scaffolds, ladders, hoisting and safety devices necessary to perform the " +
        k.scope +
        " work shown in the contract documents and Exhibit A, in accordance with the Project "
        "schedule and the Contractor's reasonable directions as to sequence and coordination.");
    b.heading("ARTICLE 2 — CONTRACT SUM");
    b.para("The Contractor shall pay the Subcontractor " + dollars(k.contract_sum) +
           ", subject to additions and deductions by approved change order, in monthly progress "
           "payments less ten percent retainage.");
    b.heading("ARTICLE 3 — SAFETY");
    b.para(
        "3.1 The Subcontractor is solely responsible for the safety of its employees and shall "
        "comply with the Contractor's site safety plan, OSHA (29 CFR Part 1926), the New York "
        "State Labor Law and the Industrial Code (12 NYCRR Part 23), and the New York City "
        "Building Code where applicable.");
    b.para(
        "3.2 The Subcontractor shall furnish its employees with fall protection, including "
        "full-body harnesses, lanyards and suitable anchorage, for all work at elevation, and "
        "shall inspect its ladders, scaffolds and equipment daily. The Contractor may, but is not "
        "obligated to, stop unsafe work; doing so does not make the Contractor responsible for the "
        "means and methods of the Subcontractor's work.");
    b.para(
        "3.3 The Subcontractor shall designate a competent person on site at all times and shall "
        "report any injury to the Contractor's superintendent immediately and in writing within "
        "twenty-four hours.");
    b.heading("ARTICLE 4 — INDEMNIFICATION");
    // The promise reaches injuries to the subcontractor's own employees, which is the case at
    // hand. Without those words the contractual indemnification claim would lose its direct
    // footing in the text.
    b.para(
        "4.1 To the fullest extent permitted by law, the Subcontractor shall defend, indemnify and "
        "hold harmless the Owner, the Contractor and their officers, members, agents and employees "
        "(the “Indemnitees”) from and against all claims, suits, damages, losses and expenses, "
        "including attorneys' fees, arising out of or in connection with the performance of the "
        "Subcontractor's work, including bodily injury to the Subcontractor's own employees, "
        "whether or not caused in part by a party indemnified hereunder.");
    // Carves out the indemnified party's own negligence. The decision relies on the phrase "to the
    // fullest extent permitted by law" when it finds the article compatible with General
    // Obligations Law § 5-322.1, so keep that phrase in 4.1 and 4.2.
    b.para(
        "4.2 This obligation shall not require the Subcontractor to indemnify an Indemnitee for "
        "that portion of any loss caused by the Indemnitee's own negligence, it being the "
        "intention of the parties that indemnification be enforced to the fullest extent permitted "
        "by General Obligations Law § 5-322.1.");
    b.para(
        "4.3 The Subcontractor expressly waives, as to the Indemnitees only, the protection of "
        "Workers' Compensation Law § 11 with respect to claims by its employees for contractual "
        "indemnification, to the extent such waiver is permitted by law.");
    b.heading("ARTICLE 5 — INSURANCE");
    // The general aggregate is not stored but computed as twice the occurrence limit: a required
    // limit of $1,000,000 prints $2,000,000. The umbrella amount is a literal. Both are repeated
    // in Exhibit A, and a change here must be made there as well.
    b.para(
        "5.1 Before starting work, the Subcontractor shall procure commercial general liability "
        "insurance on an occurrence basis with limits of not less than " +
        dollars(k.required_limit) + " each occurrence and " + dollars(k.required_limit * 2) +
        " general aggregate (per project), together with umbrella liability of not less than "
        "$5,000,000, workers' compensation and employer's liability insurance.");
    // The ban on employee injury exclusions concerns the subcontractor's policies. The action over
    // endorsement in insurance_policy() sits on the policy of the operating entity, so the two
    // texts do not contradict each other.
    b.para(
        "5.2 The Owner and the Contractor shall be named as additional insureds on the "
        "Subcontractor's general liability and umbrella policies for ongoing and completed "
        "operations, using ISO forms CG 20 10 and CG 20 37 or their equivalent, on a primary and "
        "non-contributory basis, and the policies shall not contain an exclusion for bodily injury "
        "to employees of the Subcontractor or its sub-subcontractors.");
    b.para(
        "5.3 The Subcontractor shall deliver certificates of insurance and copies of the "
        "additional insured endorsements before mobilizing. Failure of the Contractor to demand "
        "them shall not waive these requirements. The Subcontractor's insurers shall waive "
        "subrogation against the Indemnitees.");
    b.heading("ARTICLE 6 — GENERAL PROVISIONS");
    b.para(
        "6.1 This Subcontract is governed by the law of the State of New York. The Subcontractor "
        "shall not assign this Subcontract or sublet any part of the work without the Contractor's "
        "written consent. Notices shall be given in writing to the addresses below.");
    b.spacer();
    // Each party's signature block is one string, with line breaks separating the name, the signer
    // and the title. The contractor comes first, as in the opening paragraph.
    b.columns(upper(inc.general_contractor) + "\nBy: " + inc.site_superintendent +
                  "\nTitle: Project Executive",
              upper(sub) + "\nBy: authorized officer\nTitle: President");
    b.page_break();
    b.title("EXHIBIT A — INSURANCE REQUIREMENTS RIDER");
    b.field("Additional insureds", inc.property_owner + "; " + inc.general_contractor +
                                       "; and their members, officers and employees");
    // Restates 5.1 from the same field and the same doubling, so the rider cannot drift from the
    // article when the case data changes.
    b.field("Commercial general liability", dollars(k.required_limit) + " per occurrence / " +
                                                dollars(k.required_limit * 2) +
                                                " aggregate per project");
    b.field("Umbrella / excess",
            "$5,000,000 per occurrence, following form, scheduling the general liability policy");
    b.field("Primary and non-contributory",
            "Required — the Subcontractor's coverage responds before any insurance of the "
            "additional insureds");
    b.field("Employer's liability", "$1,000,000 each accident");
    // Expands on 5.2, which bars only exclusions for employee injury. Keep the action over and
    // employee entries in this list, since they are the ones the article also requires.
    b.field("Prohibited exclusions",
            "Action over, injury to employees, Labor Law, height limitation and residential "
            "exclusions are not acceptable");
    b.field("Certificate holder",
            inc.general_contractor + ", " + office_address(inc.general_contractor));
    b.para(
        "The Subcontractor acknowledges that the Project includes work at elevation subject to "
        "Labor Law § 240(1) and that its insurance program has been reviewed by its broker for "
        "compliance with this rider.");
    return b;
}

}  // namespace merid::server::demo::content
