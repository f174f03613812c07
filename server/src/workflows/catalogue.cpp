/*
 * Holds the drafting templates as one constant table and serves it whole, by id, or as JSON. The
 * table is built on the first call of catalogue(), and find_template searches that same table, so
 * its pointers refer to shared entries and not to copies. The JSON form carries id, title,
 * description and category; form and short_name stay on the server side.
 */
#include "workflows/catalogue.hpp"

namespace merid::server::workflows {

// The function-local static is initialised once, even when threads race to the first call. The
// vector is const and is never resized, so references and pointers into it hold until the
// program's static objects are destroyed.
const std::vector<Template>& catalogue() {
    // Entries are filled by position: id, title, description, category, form, short_name.
    // Reordering the struct's members would silently swap the strings.
    static const std::vector<Template> templates = {
        {"incident_chronology", "Incident chronology",
         "From the loss day to the latest treatment, each entry cited to the record.",
         "investigation", Form::Outline, "Chronology"},
        {"site_file_request", "Site-file request to the client",
         "Asks the client for daily logs, hazard analyses, toolbox talks, the site safety plan, "
         "subcontracts, certificates of insurance, photographs and OSHA correspondence, and says "
         "what the file already holds.",
         "investigation", Form::Letter, "Site-file request"},
        {"bill_of_particulars_demand", "Demand for a verified bill of particulars",
         "The CPLR 3041–3043 items, plus each §240(1) device and 12 NYCRR section relied on.",
         "discovery", Form::CourtPaper, "Demand for bill of particulars"},
        {"discovery_inspection_notice", "Notice for discovery and inspection",
         "CPLR 3120 demands: photographs, statements, HIPAA authorizations for records and "
         "interviews, collateral sources, employment, union and compensation records, social "
         "media.",
         "discovery", Form::CourtPaper, "Notice for discovery"},
        {"plaintiff_deposition_outline", "Deposition outline — plaintiff",
         "Training, who directed the work, task and device, safety devices offered and used, "
         "mechanism, witnesses, treatment, work since; each topic with record facts to confirm "
         "and conflicts to probe.",
         "discovery", Form::Outline, "Deposition outline"},
        {"verified_answer", "Verified answer with affirmative defenses",
         "Each numbered complaint paragraph denied or met with a denial of knowledge or "
         "information (CPLR 3018(a)); affirmative defenses the record supports; cross-claims for "
         "contribution and contractual indemnity; verification.",
         "motion_practice", Form::CourtPaper, "Verified answer"},
        {"sj_outline_240_1", "Summary judgment outline — Labor Law §240(1)",
         "Statement of material facts under 22 NYCRR 202.8-g with record cites, the elements, "
         "the defenses and the triable issues the analysis found.",
         "motion_practice", Form::Outline, "SJ outline"},
        {"additional_insured_tender", "Additional-insured tender to the subcontractor’s carrier",
         "Tenders defense and indemnity under the subcontractor’s policy, citing its insurance "
         "and indemnity clauses, the certificate and the accident facts, and asks for a written "
         "position.",
         "coverage", Form::Letter, "Tender"},
        {"initial_carrier_report", "Initial report to the carrier",
         "Facts, exposure by section, injuries, coverage, tender and plan.", "work_product",
         Form::Letter, "Initial report"},
    };
    return templates;
}

// An exact, case-sensitive scan in table order. The ids must stay unique, since a second entry
// with the same id could not be reached.
const Template* find_template(std::string_view id) {
    for (const auto& t : catalogue()) {
        if (t.id == id) return &t;
    }
    return nullptr;
}

// boost::json::value_from finds this overload through the namespace of Template.
void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const Template& t) {
    jv = {
        {"id", t.id}, {"title", t.title}, {"description", t.description}, {"category", t.category}};
}

}  // namespace merid::server::workflows
