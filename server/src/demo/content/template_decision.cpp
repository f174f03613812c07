/*
 * Writes the court's decision on the summary judgment motions so that its outcome follows from the
 * case facts. rule() first reduces the status, the hazard and the fall-protection flags to three
 * booleans, and summary_judgment_decision() then picks the matching paragraphs while it appends
 * blocks in reading order. The rulings are fixed before any text is written, so the sections on
 * the different statutes draw on one result. The background section reads the same facts directly,
 * which is why its wording must stay in step with rule().
 */
#include "template_support.hpp"
#include "templates.hpp"
#include "text_util.hpp"

namespace merid::server::demo::content {
namespace {

// How the court rules, read off the facts so the decision agrees with the rest of the file.
struct Rulings {
    bool dismiss_all = false;         // the case ended on this motion
    bool plaintiff_wins_240 = false;  // partial summary judgment on liability under § 240(1)
    // § 200 turns on notice of a condition rather than on means and methods.
    bool premises_condition = false;
};

// Depends on nothing but the case, so the same case gets the same outcome each time. The three
// flags start as false and each is assigned once.
Rulings rule(const CaseSpec& c) {
    const auto& inc = c.incident;
    Rulings r;
    // Settled first because the § 240(1) result below depends on it. The match is exact, so
    // another spelling of the status would leave the case going forward.
    r.dismiss_all = c.case_status == "dismissed";
    // The plaintiff wins only in a live, elevation-related case that is not about a falling object
    // and where a harness and an anchor point were not both present. A ladder fall with a harness
    // but nothing to tie it to is a win; add an anchor point and the result becomes a question for
    // the jury. A falling object is left open because the court still has to ask whether the
    // object needed securing.
    r.plaintiff_wins_240 = !r.dismiss_all && elevation_related(c) &&
                           inc.hazard != "falling_object" &&
                           !(inc.harness_provided && inc.anchor_point_available);
    // These three hazards are states of the site itself rather than ways of doing the work. The
    // flag is set even for a dismissed case, so a reader of it must also look at dismiss_all.
    r.premises_condition =
        inc.hazard == "debris" || inc.hazard == "floor_opening" || inc.hazard == "roof";
    return r;
}

}  // namespace

BlockList summary_judgment_decision(const CaseSpec& c, const DocumentSpec& d) {
    const auto& inc = c.incident;
    const auto& cl = c.claimant;
    // Must match the rule in the accident report and the subcontract, because the opinion cites
    // that report and describes the same employer.
    const std::string employer = c.plaintiff_employer.empty() ? c.employer : c.plaintiff_employer;
    const Rulings r = rule(c);
    // Used in the heading and again above the signature, so the two agree even when no judge is
    // assigned. The suffix "J.S.C." is added at both places, and the stored name should not
    // include it.
    const std::string judge =
        c.assigned_judge.empty() ? "Hon. Justice of the Supreme Court" : c.assigned_judge;

    BlockList b;
    // An empty part falls back to the generic words "IAS Part" and is converted to capitals like a
    // stored one.
    b.para("SUPREME COURT OF THE STATE OF NEW YORK\nCOUNTY OF " + upper(c.county) + " — " +
           upper(c.ias_part.empty() ? "IAS Part" : c.ias_part));
    b.para("PRESENT: " + judge + ", J.S.C.");
    court_caption(b, c, "DECISION AND ORDER\nMotion Seq. Nos. 002 and 003", false);
    // The statute the plaintiff moves on follows the same test that later decides whether the §
    // 240(1) section appears. Without an elevation risk the cross-motion names § 241(6), so the
    // opinion does not announce a claim that it never discusses.
    b.para("The following e-filed papers were read on the motion of defendant " +
           c.operating_entity +
           " for summary judgment dismissing the complaint and on its contractual indemnification "
           "claims (Seq. 002), and the cross-motion of plaintiff for partial summary judgment on "
           "liability under " +
           std::string(elevation_related(c) ? "Labor Law § 240(1)" : "Labor Law § 241(6)") +
           " (Seq. 003): notices of motion, affirmations, statements of material facts, the "
           "deposition transcripts of plaintiff " +
           cl.full_name() + " and of superintendent " + inc.site_superintendent +
           ", the incident report, and memoranda of law.");
    b.heading("Background");
    // The three harness wordings prepare the § 240(1) ruling. No harness, or a harness with
    // nothing to tie it to, supports the plaintiff; a harness with an anchorage supplies the
    // disputed fact. Changing a condition in rule() without this sentence would make the
    // background contradict the result.
    b.para("Plaintiff, a " + cl.trade + " employed by " + employer + ", alleges that on " +
           long_date(inc.loss_date) + ", while " + inc.task + " at " + inc.site_address + ", " +
           inc.equipment_phrase + ", " + inc.mechanism + ". " + inc.property_owner +
           " owned the premises and " + inc.general_contractor +
           " was the general contractor. Plaintiff testified that " + cl.his() + " foreman, " +
           inc.directed_by + ", assigned and directed " + cl.his() + " work, and that " +
           (inc.harness_provided ? (inc.anchor_point_available
                                        ? std::string("a harness was issued and an anchorage point "
                                                      "existed elsewhere in the room.")
                                        : std::string("although a harness was issued, there was "
                                                      "nothing to which it could be tied off."))
                                 : std::string("no harness or other safety device was provided.")) +
           " The superintendent testified that " + employer +
           " controlled the means and methods of its own work.");
    b.heading("Discussion");
    b.para(
        "The proponent of a motion for summary judgment must make a prima facie showing of "
        "entitlement to judgment as a matter of law, tendering sufficient evidence to demonstrate "
        "the absence of any material issue of fact (Alvarez v Prospect Hosp., 68 NY2d 320, 324 "
        "[1986]; Winegrad v New York Univ. Med. Ctr., 64 NY2d 851, 853 [1985]). Once that showing "
        "is made, the burden shifts to the opponent to produce evidentiary proof in admissible "
        "form sufficient to require a trial (Zuckerman v City of New York, 49 NY2d 557, 562 "
        "[1980]).");
    // The whole section is left out when the accident has no elevation risk. Otherwise the general
    // standard comes first and exactly one of three outcomes follows.
    if (elevation_related(c)) {
        b.heading("Labor Law § 240(1)");
        b.para(
            "Labor Law § 240(1) imposes absolute liability on owners and contractors for injuries "
            "proximately caused by the failure to provide proper protection against "
            "elevation-related risks (Ross v Curtis-Palmer Hydro-Elec. Co., 81 NY2d 494, 500-501 "
            "[1993]; Rocovich v Consolidated Edison Co., 78 NY2d 509, 513 [1991]). The relevant "
            "inquiry is whether the harm flows directly from the application of the force of "
            "gravity to an object or person (Runner v New York Stock Exch., Inc., 13 NY3d 599, 604 "
            "[2009]).");
        // Tested first because a dismissal overrides every other fact. The text blames the
        // plaintiff's own choice as the sole cause, which is what lets the claim fall under a
        // statute that otherwise imposes absolute liability.
        if (r.dismiss_all) {
            b.para("On this record defendants established that the " + inc.equipment +
                   " was adequate, and that plaintiff's own choice to proceed without using the "
                   "protection available to " +
                   cl.him() +
                   " was the sole proximate cause of the accident (Blake v Neighborhood Hous. "
                   "Servs. of N.Y. City, 1 NY3d 280, 290 [2003]; Cahill v Triborough Bridge & "
                   "Tunnel Auth., 4 NY3d 35, 40 [2004]). Plaintiff's opposition raises no triable "
                   "issue. The § 240(1) claim is dismissed.");
        } else if (r.plaintiff_wins_240) {
            // The parentheses keep the choice inside the sentence, since + binds tighter than the
            // conditional. If the plaintiff worked from a device, the device is said to have
            // failed; otherwise the finding is that no device was there to protect against the
            // hazard.
            b.para("Plaintiff established prima facie that " +
                   (inc.worked_from_device ? "the " + inc.equipment +
                                                 " failed to remain steady and erect and that no "
                                                 "other device was furnished to prevent " +
                                                 cl.his() + " fall"
                                           : std::string("no safety device protected ") + cl.him() +
                                                 " from the elevation-related hazard") +
                   ". Defendants' contention that plaintiff was the sole proximate cause of the "
                   "accident fails: where a statutory violation is a proximate cause, plaintiff's "
                   "comparative fault is no defense (Blake, 1 NY3d at 289-290), and there is no "
                   "evidence that adequate devices were available and that plaintiff knew " +
                   std::string(cl.he()) +
                   " was expected to use them but chose not to (Cahill, 4 NY3d at 40). Plaintiff's "
                   "cross-motion on § 240(1) is granted as to liability.");
        } else {
            // Reached for a falling object, or when both a harness and an anchorage were present.
            // If both apply, the falling object question is the one printed. Neither side wins, so
            // both motions are denied on this claim.
            b.para("Triable issues of fact exist as to " +
                   std::string(
                       inc.hazard == "falling_object"
                           ? "whether the " + inc.equipment +
                                 " was an object being hoisted or one that required securing for "
                                 "the purposes of the undertaking (Narducci v Manhasset Bay "
                                 "Assoc., 96 NY2d 259, 268 [2001])"
                           : "whether an adequate anchorage was available and whether plaintiff "
                             "was instructed to use it, so that a jury could find plaintiff's "
                             "conduct the sole proximate cause (Cahill, 4 NY3d at 40)") +
                   ". Plaintiff's cross-motion and the branch of defendants' motion addressed to § "
                   "240(1) are both denied.");
        }
    }
    b.heading("Labor Law § 241(6)");
    b.para(
        "Labor Law § 241(6) imposes a nondelegable duty on owners and contractors, but a claim "
        "must rest on a violation of an Industrial Code provision that sets forth a specific "
        "standard of conduct rather than a general safety directive (Ross, 81 NY2d at 502-505; "
        "Misseritti v Mark IV Constr. Co., 86 NY2d 487, 490-491 [1995]).");
    std::vector<std::string> sustained, dismissed;
    // Sections at even positions survive and those at odd positions are dismissed: with three
    // sections, the first and third stay and the second goes. The position in the case data
    // therefore decides the fate of a section, and the first one survives unless the case is
    // dismissed. In a dismissed case every section goes to the second list. The conditional yields
    // the vector itself, not a copy, so push_back reaches the right one.
    for (std::size_t i = 0; i < inc.industrial_code_sections.size(); ++i) {
        (i % 2 == 0 && !r.dismiss_all ? sustained : dismissed)
            .push_back(inc.industrial_code_sections[i]);
    }
    // Skipped when nothing survived, which happens for a dismissed case or an empty list of
    // sections. The verb and nouns follow the count, since a single section is common.
    if (!sustained.empty()) {
        const bool one = sustained.size() == 1;
        b.para(std::string(one ? "The provision at " : "The provisions at ") +
               join_list(sustained) + (one ? " is" : " are") +
               " sufficiently specific and, on plaintiff's account, applicable; defendants have "
               "not eliminated issues of fact as to their violation or as to proximate cause. That "
               "branch of the motion is denied as to " +
               (sustained.size() == 1 ? "that section." : "those sections."));
    }
    // With one section in a live case this list is empty and the paragraph is dropped. In a
    // dismissed case it names every section, which disposes of the § 241(6) claim as a whole.
    if (!dismissed.empty()) {
        b.para("The claim is dismissed insofar as it rests on " + join_list(dismissed) +
               ", which " + (dismissed.size() == 1 ? "is" : "are") +
               " either insufficiently specific or inapplicable to the facts of this accident; "
               "plaintiff offered no argument in opposition as to " +
               (dismissed.size() == 1 ? "it." : "them."));
    }
    b.heading("Labor Law § 200 and common-law negligence");
    // Both conditions are needed. A dismissed case must take the other branch whatever its hazard,
    // because only that one ends with the § 200 claims dismissed, as the conclusion requires.
    if (r.premises_condition && !r.dismiss_all) {
        b.para(
            "Where an injury arises from a dangerous condition on the premises, an owner or "
            "general contractor may be liable under § 200 if it created the condition or had "
            "actual or constructive notice of it. Defendants failed to establish when the area was "
            "last inspected or cleaned before the accident, and thus failed to eliminate issues of "
            "fact as to constructive notice. That branch of the motion is denied.");
    } else {
        // Rests on the superintendent's testimony in the background section that the employer
        // controlled its own work. The two passages should name the same employer and foreman.
        b.para(
            "Where, as here, the injury arises from the means and methods of the work, liability "
            "under § 200 requires that the owner or contractor exercised supervisory control over "
            "the activity (Comes v New York State Elec. & Gas Corp., 82 NY2d 876, 877 [1993]). The "
            "testimony is uniform that " +
            employer + ", through its foreman " + inc.directed_by +
            ", directed plaintiff's work; general oversight and authority to stop unsafe work are "
            "not enough. The § 200 and common-law negligence claims are dismissed as against " +
            c.operating_entity + ".");
    }
    // Appears only when a third party was brought in. It cites the subcontract by number and by
    // Article 4, so both must match what subcontract() prints.
    if (!c.third_party_defendant.empty()) {
        b.heading("Contractual indemnification");
        b.para("Article 4 of Subcontract No. " + c.contract.subcontract_number + " obliges " +
               c.third_party_defendant +
               " to indemnify the Owner and the Contractor for claims arising out of its work to "
               "the fullest extent permitted by law, and therefore does not run afoul of General "
               "Obligations Law § 5-322.1. Because " +
               c.operating_entity +
               " has been shown to be free of negligence on this record, it is entitled to "
               "conditional summary judgment on its contractual indemnification claim against " +
               c.third_party_defendant + ".");
    }
    b.heading("Conclusion");
    // The dismissal order has to agree with the sections above, where each claim discussed was
    // dismissed. The other text avoids listing results and points back to them, so it fits every
    // mix of rulings in a case that goes on.
    b.para(r.dismiss_all
               ? "Accordingly, it is ORDERED that defendants' motion (Seq. 002) is granted and the "
                 "complaint is dismissed in its entirety; and it is further ORDERED that "
                 "plaintiff's cross-motion (Seq. 003) is denied; and the Clerk is directed to "
                 "enter judgment accordingly."
               : "Accordingly, it is ORDERED that the motions are granted and denied to the extent "
                 "set forth above; and it is further ORDERED that counsel shall appear for a "
                 "pre-trial conference on the date the Part Clerk assigns.");
    b.para("This constitutes the decision and order of the court.");
    b.indented("Dated: " + long_date(d.document_date) + "\nENTER:\n" + judge + ", J.S.C.");
    return b;
}

}  // namespace merid::server::demo::content
