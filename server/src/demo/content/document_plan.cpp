/*
 * Decides which papers a generated case file holds, then dates, orders and names them.
 * plan_documents adds candidates through one lambda that drops papers dated after the as-of day,
 * tops up a thin file, trims a full one, sorts by date and only then assigns filenames. Naming
 * comes last so that NYSCEF numbers rise with the dates and trimmed papers take no number. The
 * case's stage, status, dates and coverage must be filled in beforehand.
 */
#include "document_plan.hpp"

#include <algorithm>
#include <set>

#include "civil_date.hpp"

namespace merid::server::demo::content {
namespace {

bool in_suit(const CaseSpec& c) {
    return !c.nyscef_index_number.empty();
}

// Discovery ranks 2 and depositions 3, the two thresholds plan_documents tests. A stage missing
// from the list ranks 7, after resolved.
int stage_rank(const std::string& stage) {
    static const std::vector<std::string> kOrder = {
        "pre_suit", "pleadings", "discovery", "depositions", "dispositive_motions",
        "trial",    "resolved"};
    const auto it = std::find(kOrder.begin(), kOrder.end(), stage);
    return static_cast<int>(it - kOrder.begin());
}

std::string business_day(const CivilDate& date) {
    return next_business_day(date).iso();
}

std::string compact(std::string text) {
    std::erase_if(text, [](char ch) { return ch == ' ' || ch == '-' || ch == ',' || ch == '.'; });
    return text;
}

// Each source has its own naming style; L_Drive takes the last return. The slash of an index
// number becomes a dash because it would read as a path separator: 123456/2023 turns into
// 123456-2023. An undated paper leaves out the date together with its separator.
std::string filename_for(const CaseSpec& c, const DocumentSpec& d, int nyscef_number) {
    const std::string title = document_title(c, d.document_type);
    const std::string& last = c.claimant.last_name;
    if (d.source == "NYSCEF") {
        std::string index = c.nyscef_index_number;
        std::replace(index.begin(), index.end(), '/', '-');
        return index + " NYSCEF Doc " + std::to_string(nyscef_number) + " - " + title + ".pdf";
    }
    if (d.source == "Google_Drive") {
        std::string date = d.document_date;
        std::erase(date, '-');
        return compact(last) + "_" + compact(title) + (date.empty() ? "" : "_" + date) + ".pdf";
    }
    if (d.source == "Manual_Upload") return last + " " + title + ".pdf";
    return (d.document_date.empty() ? "" : d.document_date + " ") + title + " - " + last + ".pdf";
}

}  // namespace

std::string document_title(const CaseSpec& c, const std::string& type) {
    if (type == "accident_report") return "Accident Report";
    if (type == "verified_complaint") return "Summons and Verified Complaint";
    if (type == "bill_of_particulars") return "Verified Bill of Particulars";
    if (type == "ebt_plaintiff") return "EBT Transcript of " + c.claimant.full_name();
    if (type == "ebt_defendant") return "EBT Transcript of " + c.incident.site_superintendent;
    if (type == "decision_and_order") return "Decision and Order on Summary Judgment";
    if (type == "medical_record") return "Medical Records - " + c.injuries.emergency_facility;
    if (type == "insurance_policy") return "CGL Policy " + c.coverage.policy_number;
    if (type == "subcontract") return "Subcontract " + c.contract.subcontract_number;
    if (type == "tender_letter") return "Tender Letter to " + c.coverage.sub_carrier;
    if (type == "disclaimer_letter") return "Disclaimer - " + c.coverage.sub_carrier;
    if (type == "reservation_of_rights_letter")
        return "Reservation of Rights - " + c.coverage.sub_carrier;
    return type;
}

std::vector<DocumentSpec> plan_documents(SeededRandom& rng, const CaseSpec& c,
                                         const CivilDate& as_of_day) {
    const CivilDate loss = CivilDate::parse(c.incident.loss_date);
    const int rank = stage_rank(c.case_stage);
    std::vector<DocumentSpec> docs;
    const std::string as_of = as_of_day.iso();
    // A paper dated after the portfolio's as-of day has not been written yet.
    auto add = [&](std::string type, std::string date, std::string source) {
        // ISO dates sort as plain text, so no parsing is needed. An empty date sorts before
        // everything, which keeps an undated medical record in the file.
        if (date > as_of) return;
        docs.push_back(DocumentSpec{std::move(type), {}, std::move(date), std::move(source)});
    };

    add("accident_report", business_day(loss.plus_days(rng.between(0, 2))),
        rng.chance(60) ? "L_Drive" : "Manual_Upload");
    add("medical_record", rng.chance(15) ? "" : business_day(loss.plus_days(rng.between(0, 3))),
        rng.chance(50) ? "Google_Drive" : "Manual_Upload");
    add("insurance_policy", c.coverage.policy_start, "L_Drive");
    if (in_suit(c)) {
        const CivilDate filed = CivilDate::parse(c.filing_date);
        add("verified_complaint", c.filing_date, "NYSCEF");
        if (rank >= 2)
            add("bill_of_particulars", business_day(filed.plus_days(rng.between(75, 200))),
                "NYSCEF");
        if (rank >= 3) {
            const CivilDate plaintiff_ebt = filed.plus_days(rng.between(280, 520));
            add("ebt_plaintiff", business_day(plaintiff_ebt),
                rng.chance(70) ? "L_Drive" : "Google_Drive");
            if (rng.chance(55)) {
                add("ebt_defendant", business_day(plaintiff_ebt.plus_days(rng.between(30, 120))),
                    rng.chance(70) ? "L_Drive" : "Google_Drive");
            }
        }
        // The first match wins, so the order matters: a resolved case that ended in a verdict gets
        // 85, not 40, and a dismissed one gets 100 at whatever stage.
        const int decided_percent = c.case_status == "dismissed"                            ? 100
                                    : c.case_stage == "dispositive_motions"                 ? 50
                                    : c.case_stage == "trial" || c.case_status == "verdict" ? 85
                                    : c.case_stage == "resolved"                            ? 40
                                                                                            : 0;
        if (rng.chance(decided_percent)) {
            CivilDate decided = filed.plus_days(rng.between(700, 1000));
            // add would drop a decision dated past the as-of day, and a dismissed case would lose
            // the paper that explains it. The date is therefore redrawn 30 to 120 days earlier
            // than that day; the move to a business day adds two days at most.
            if (c.case_status == "dismissed" && decided > CivilDate::parse(as_of)) {
                decided = CivilDate::parse(as_of).plus_days(-rng.between(30, 120));
            }
            add("decision_and_order", business_day(decided), "NYSCEF");
        }
    }
    if (rng.chance(75)) add("subcontract", c.contract.subcontract_date, "L_Drive");
    if (rng.chance(80)) {
        add("tender_letter", c.coverage.tender_date, rng.chance(70) ? "L_Drive" : "Manual_Upload");
        if (rng.chance(80)) {
            add(c.coverage.disclaimed ? "disclaimer_letter" : "reservation_of_rights_letter",
                c.coverage.response_date, "L_Drive");
        }
    }
    auto holds = [&](const std::string& type) {
        return std::any_of(docs.begin(), docs.end(),
                           [&](const DocumentSpec& d) { return d.document_type == type; });
    };
    // A case before suit may hold just the report, the records and the policy. The size is tested
    // again before the tender letter, and add still applies its date test.
    if (docs.size() < 4 && !holds("subcontract"))
        add("subcontract", c.contract.subcontract_date, "L_Drive");
    if (docs.size() < 4 && !holds("tender_letter"))
        add("tender_letter", c.coverage.tender_date, "L_Drive");
    // Too many papers: the ones a reviewer would miss least go first.
    for (const char* expendable :
         {"subcontract", "ebt_defendant", "reservation_of_rights_letter", "disclaimer_letter"}) {
        // With all eleven possible papers, the subcontract, the defendant's transcript and the one
        // insurer letter go, which leaves eight. Testing the size before each removal drops no
        // more than needed.
        if (docs.size() <= 8) break;
        std::erase_if(docs, [&](const DocumentSpec& d) { return d.document_type == expendable; });
    }
    if (docs.size() > 8) docs.resize(8);

    std::stable_sort(docs.begin(), docs.end(), [](const DocumentSpec& a, const DocumentSpec& b) {
        // Undated papers go last; the stable sort keeps papers of the same date in the order they
        // were added.
        if (a.document_date.empty() != b.document_date.empty()) return b.document_date.empty();
        return a.document_date < b.document_date;
    });

    int nyscef_number = rng.between(1, 4);
    std::set<std::string> used;
    for (auto& d : docs) {
        // The number moves on before it is used, leaving gaps: a start of 3 and steps of 5 and 2
        // give 8 and 10.
        if (d.source == "NYSCEF") nyscef_number += rng.between(1, 9);
        // A name already taken gets " (2)" in front of the four characters of ".pdf". The loop
        // tries again after that, so a third copy would end in " (2) (2).pdf".
        d.filename = filename_for(c, d, nyscef_number);
        while (!used.insert(d.filename).second) d.filename.insert(d.filename.size() - 4, " (2)");
    }
    return docs;
}

}  // namespace merid::server::demo::content
