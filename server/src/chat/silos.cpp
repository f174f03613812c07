/*
 * Keeps the fixed table of silos, looks them up by slug and converts them to JSON. The table is
 * built on first use and then shared read-only, so references and pointers into it stay valid
 * until the program shuts down.
 */
#include "chat/silos.hpp"

namespace merid::server::chat {

// Boost.JSON finds this overload by argument-dependent lookup, also for each element when
// value_from is given the whole vector.
void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const Silo& s) {
    boost::json::object o;
    o["slug"] = s.slug;
    o["name"] = s.name;
    o["description"] = s.description;
    o["active"] = s.active;
    jv = std::move(o);
}

const std::vector<Silo>& silos() {
    // The order here is the order in which clients receive the list. A document type may belong to
    // several silos: tender_letter is in both coverage and correspondence. The two inactive
    // entries have no document types.
    static const std::vector<Silo> all = {
        {"brevholt", "Brevholt", "Outside verdict and settlement research service", false, {}},
        {"docket", "Court docket", "Court filings mirrored from the e-filing docket", false, {}},
        {"discovery",
         "Discovery",
         "Bills of particulars, demands, responses and deposition transcripts",
         true,
         {"bill_of_particulars", "supplemental_bop", "amended_bop", "discovery_demand",
          "discovery_response", "interrogatories", "ebt_plaintiff", "ebt_defendant", "ebt_nonparty",
          "deposition_transcript", "notice_to_admit"}},
        {"medical",
         "Medical",
         "Treatment records, operative and radiology reports, IMEs",
         true,
         {"medical_record", "surgical_report", "radiology_report", "ime_report",
          "disability_determination", "pharmacy_records"}},
        {"billing",
         "Billing",
         "Medical bills, liens and wage records",
         true,
         {"medical_bill", "billing_statement", "lien_notice", "wage_records", "no_fault_ledger"}},
        {"coverage",
         "Coverage",
         "Policies, tenders, disclaimers and reservations of rights",
         true,
         {"insurance_policy", "tender_letter", "disclaimer_letter", "reservation_of_rights_letter",
          "certificate_of_insurance", "subcontract"}},
        {"correspondence",
         "Correspondence",
         "Letters and notices between counsel and carriers",
         true,
         {"tender_letter", "disclaimer_letter", "reservation_of_rights_letter", "letter",
          "correspondence", "email"}},
    };
    return all;
}

// The match is exact and case-sensitive: "medical" finds its silo, while "Medical" gives nullptr,
// which callers must check for.
const Silo* find_silo(const std::string& slug) {
    for (const auto& s : silos()) {
        if (s.slug == slug) return &s;
    }
    return nullptr;
}

}  // namespace merid::server::chat
