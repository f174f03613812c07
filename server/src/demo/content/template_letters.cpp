/*
 * Builds the two sides of an insurance exchange from one CaseSpec: the defense firm's tender to
 * the subcontractor's carrier, and that carrier's answer. Neither function calls the other; they
 * agree because both read the same coverage, incident and claimant fields and share the two
 * helpers for employer and caption. The tender varies with whether a suit has been filed, while
 * the response varies with cov.disclaimed. Each returns a finished BlockList whose blocks stand in
 * page order.
 */
#include "civil_date.hpp"
#include "template_support.hpp"
#include "templates.hpp"
#include "text_util.hpp"

namespace merid::server::demo::content {
namespace {

// The claimant's own employer takes priority, and the case-wide employer fills in when that field
// is empty. Both letters treat the result as the carrier's named insured.
std::string employer_of(const CaseSpec& c) {
    return c.plaintiff_employer.empty() ? c.employer : c.plaintiff_employer;
}

// An empty index number is the sign that no suit exists, in which case the claimant's name stands
// in for the caption and neither case_caption nor county is used. The tender letter applies the
// same test to its account of the claim, so heading and body agree.
std::string caption_or_claim(const CaseSpec& c) {
    return c.nyscef_index_number.empty() ? c.claimant.full_name() + " (claim, no suit filed)"
                                         : c.case_caption + ", Supreme Court, " + c.county +
                                               " County, Index No. " + c.nyscef_index_number;
}

}  // namespace

// Written in the voice of the defense firm and dated from the document. It makes two separate
// tenders, one to the carrier for additional insured coverage and one to the employer under the
// contract, which is why the employer is also on the copy line.
BlockList tender_letter(const CaseSpec& c, const DocumentSpec& d) {
    const auto& cov = c.coverage;
    const auto& inc = c.incident;
    const auto& k = c.contract;
    const std::string employer = employer_of(c);
    BlockList b;
    b.title(upper(c.defense_firm));
    b.centered(office_address(c.defense_firm));
    b.rule();
    b.para(long_date(d.document_date));
    b.para("VIA CERTIFIED MAIL, RETURN RECEIPT REQUESTED, AND E-MAIL");
    b.para(cov.sub_carrier + "\nClaims Department — Construction Liability\n" +
           office_address(cov.sub_carrier));
    b.field("Re", caption_or_claim(c));
    b.field("Your insured", employer);
    b.field("Policy number", cov.sub_policy_number);
    b.field("Our clients", our_clients(c));
    b.field("Date of loss", long_date(inc.loss_date));
    b.field("Claimant", c.claimant.full_name());
    b.spacer();
    b.para("Dear Sir or Madam:");
    b.para("This firm represents " + our_clients(c) +
           " in connection with the above matter. We write to tender the defense and "
           "indemnification of our clients to " +
           cov.sub_carrier +
           " as additional insureds under the commercial general liability policy issued to your "
           "insured, " +
           employer + ", and to tender to " + employer +
           " directly for contractual defense and indemnification.");
    b.heading("The occurrence");
    // The middle sentence depends on the index number. Without one it says that only notice of a
    // claim was given, and the Labor Law claims and code sections are left out, since they are
    // described as pleaded in an action. The injuries follow in both cases.
    b.para("The claimant, " + c.claimant.full_name() + ", a " + c.claimant.trade +
           " employed by your insured, alleges that on " + long_date(inc.loss_date) + ", while " +
           inc.task + " at " + inc.site_address + ", " + inc.mechanism + ". " +
           (c.nyscef_index_number.empty()
                ? std::string("Counsel for the claimant has given notice of a claim; no action has "
                              "yet been commenced.")
                : "The claimant commenced an action asserting claims under " + labor_law_claims(c) +
                      ", and alleging violations of " + join_list(inc.industrial_code_sections) +
                      ".") +
           " The claimant reports injuries including " + join_list(c.injuries.diagnoses) + ".");
    b.heading("The subcontract");
    // "Executed before the loss" is fixed wording that nothing here checks, so subcontract_date
    // must be earlier than loss_date. The endorsement quoted in coverage_response turns on the
    // same point, requiring a written contract that predates the injury.
    b.para("Your insured performed " + k.scope +
           " work on the project under Subcontract Agreement No. " + k.subcontract_number +
           " dated " + long_date(k.subcontract_date) +
           ", executed before the loss. Article 4 of the subcontract requires your insured to "
           "defend, indemnify and hold harmless the Owner and the Contractor from claims arising "
           "out of the performance of its work, including bodily injury to its own employees. "
           "Article 5 requires your insured to name the Owner and the Contractor as additional "
           "insureds on a primary and non-contributory basis with limits of not less than " +
           dollars(k.required_limit) + " per occurrence.");
    // This paragraph argues the causation test that coverage_response quotes from the policy,
    // injury caused in whole or in part by the named insured's acts, so the two texts should be
    // edited together.
    b.para(
        "The accident arose out of your insured's ongoing operations: the claimant was performing "
        "your insured's scope of work, with equipment and under the direction of your insured's "
        "foreman, " +
        inc.directed_by +
        ". The injury was therefore caused, at least in part, by the acts or omissions of your "
        "named insured in the performance of its work, and our clients qualify as additional "
        "insureds.");
    b.heading("Demand");
    // Two carriers appear here: sub_carrier receives the demand, while carrier, policy_number and
    // claim_number belong to the clients' own insurer. Swapping them would turn the demand around.
    b.para("We demand that " + cov.sub_carrier +
           " (1) acknowledge this tender in writing; (2) assume the defense of our clients on a "
           "primary and non-contributory basis; and (3) agree to indemnify them for any judgment "
           "or settlement. Our clients' own carrier, " +
           cov.carrier + " (policy " + cov.policy_number + ", claim " + cov.claim_number +
           "), reserves its right to recover all defense costs incurred from the date of this "
           "tender.");
    b.para(
        "We remind you that Insurance Law § 3420(d)(2) requires written notice of any disclaimer "
        "of coverage for bodily injury as soon as reasonably possible. Please respond within "
        "thirty days. Kindly direct all correspondence to the undersigned.");
    b.spacer();
    b.para("Very truly yours,");
    b.para(c.handling_attorney + "\n" + c.defense_firm);
    b.small("cc: " + employer + " (by certified mail); " + cov.carrier + ", claim " +
            cov.claim_number + "; " + cov.broker);
    b.page_break();
    b.title("Schedule A — Chronology and Enclosures");
    // The schedule repeats dates and numbers from the letter by reading the same fields again, so
    // a changed case value shows up in both places.
    b.field("Subcontract executed",
            long_date(k.subcontract_date) + " (No. " + k.subcontract_number + ")");
    b.field("Date of loss", long_date(inc.loss_date) + ", " + inc.time_of_day);
    b.field("Site", inc.site_address);
    b.field("Incident report",
            "Prepared by " + inc.site_superintendent + ", " + inc.general_contractor);
    // The schedule tests filing_date, whereas the caption and the account of the claim test the
    // index number. The two fields therefore have to be filled together or left empty together, or
    // the letter would describe a suit in one place and not in the other.
    if (!c.filing_date.empty())
        b.field("Action commenced",
                long_date(c.filing_date) + ", Index No. " + c.nyscef_index_number);
    b.field("Our clients' carrier", cov.carrier + ", policy " + cov.policy_number);
    // The tender is dated from this document, but coverage_response cites cov.tender_date, so the
    // two dates must match for the reply to refer to this letter.
    b.field("Tender", long_date(d.document_date) + " (this letter)");
    b.heading("Enclosures");
    b.indented("1. Subcontract Agreement No. " + k.subcontract_number +
               " with Exhibit A (Insurance Requirements Rider)");
    b.indented("2. Certificate of insurance issued to " + inc.general_contractor +
               " naming the Owner and Contractor as additional insureds");
    b.indented("3. Construction incident report");
    // The optional enclosure comes last so that the typed numbers stay consecutive: the list ends
    // at 3 before suit and at 4 after it.
    if (!c.filing_date.empty()) b.indented("4. Summons and verified complaint");
    return b;
}

// Written in the voice of the subcontractor's carrier and addressed to the attorney who signed the
// tender. cov.disclaimed is read for the notice line, the section heading and the body, and these
// have to change together so that a letter titled as a disclaimer also refuses coverage.
BlockList coverage_response(const CaseSpec& c, const DocumentSpec& d) {
    const auto& cov = c.coverage;
    const auto& inc = c.incident;
    const std::string employer = employer_of(c);
    // The name is requested with carrier and claim number only, so nothing about the individual
    // document enters into the choice of signatory.
    const std::string specialist = stable_person_name(cov.sub_carrier + cov.claim_number);
    BlockList b;
    b.title(upper(cov.sub_carrier));
    b.centered("Construction Liability Claims — " + office_address(cov.sub_carrier));
    b.rule();
    b.para(long_date(d.document_date));
    b.para(c.handling_attorney + ", Esq.\n" + c.defense_firm + "\n" +
           office_address(c.defense_firm));
    b.field("Re", caption_or_claim(c));
    b.field("Named insured", employer);
    b.field("Policy", cov.sub_policy_number);
    b.field("Tendering parties", our_clients(c));
    b.field("Date of loss", long_date(inc.loss_date));
    b.spacer();
    b.para(cov.disclaimed ? "NOTICE OF DISCLAIMER OF COVERAGE"
                          : "ACKNOWLEDGMENT OF TENDER AND RESERVATION OF RIGHTS");
    b.para("Dear Counsel:");
    b.para("We acknowledge receipt of your letter dated " + long_date(cov.tender_date) +
           " tendering the defense and indemnification of " + our_clients(c) +
           " as additional insureds under the above policy issued to " + employer +
           ". We have reviewed the tender, the subcontract you enclosed, the pleadings and our "
           "insured's account of the occurrence of " +
           long_date(inc.loss_date) + ", in which its employee " + c.claimant.full_name() +
           " was injured while " + inc.task + ".");
    b.heading("Policy provisions");
    // Both policy provisions are printed whatever the outcome, so the position taken below can
    // rest on either the endorsement or the notice condition.
    b.para(
        "The policy's additional insured endorsement extends coverage to a person or organization "
        "for whom the named insured is performing operations when the named insured and that "
        "person or organization have agreed in a written contract, executed prior to the bodily "
        "injury, that such person or organization be added as an additional insured, but only with "
        "respect to bodily injury caused, in whole or in part, by the named insured's acts or "
        "omissions in the performance of its ongoing operations for that additional insured.");
    b.para(
        "The policy further provides that the insured must give notice of an occurrence as soon as "
        "practicable and must immediately forward every demand, summons or other legal paper "
        "received in connection with a claim or suit.");
    b.heading(cov.disclaimed ? "Disclaimer" : "Reservation of rights");
    if (cov.disclaimed) {
        // response_ground is used after a colon here and after "including that" in the other
        // branch, with a period added each time. It has to be a full clause that reads well in
        // both, for instance "notice of the occurrence was late", with no capital or period of its
        // own.
        b.para(cov.sub_carrier + " disclaims coverage to " + our_clients(c) +
               " for this claim on the following ground: " + cov.response_ground +
               ". Accordingly, we will neither defend nor indemnify the tendering parties in this "
               "matter.");
        b.para(
            "This disclaimer is issued pursuant to Insurance Law § 3420(d)(2) and is being sent as "
            "soon as reasonably possible after our investigation established the grounds stated. "
            "Copies are being sent to the claimant's counsel, " +
            c.plaintiff_firm + ", and to our named insured.");
    } else {
        // The scope is narrower than in a disclaimer: the refusal covers all the tendering
        // clients, while this agreement to defend names only the operating entity.
        b.para(cov.sub_carrier + " agrees to participate in the defense of " + c.operating_entity +
               " as an additional insured, effective as of the date of tender, subject to a full "
               "reservation of rights, including that " +
               cov.response_ground + ".");
        b.para("We will share defense costs with " + cov.carrier +
               " on an allocated basis until our investigation is complete. Nothing in this letter "
               "waives any term, condition or exclusion of the policy, and we reserve the right to "
               "supplement this position as additional facts develop, including through the "
               "deposition of " +
               c.claimant.full_name() + " and of " + employer + "'s foreman, " + inc.directed_by +
               ".");
    }
    b.heading("Other matters");
    b.para(
        "This letter is not a waiver of any of our rights under the policy or at law, all of which "
        "are reserved. If you have information that you believe bears on our position — including "
        "any certificate of insurance, earlier agreement or correspondence between " +
        employer + " and your clients — please forward it and we will review it promptly.");
    b.spacer();
    b.para("Very truly yours,");
    b.para(specialist + "\nSenior Claims Specialist, Construction Liability\n" + cov.sub_carrier);
    // The copy line sits outside the branch, so claimant's counsel is copied on a reservation of
    // rights as well as on a disclaimer, whose text promises that copy.
    b.small("cc: " + employer + " (named insured); " + c.plaintiff_firm +
            " (claimant's counsel); " + cov.carrier + ", claim " + cov.claim_number);
    return b;
}

}  // namespace merid::server::demo::content
