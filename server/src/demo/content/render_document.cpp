/*
 * Turns a demo case and one of its document specs into a finished PDF. A single table links each
 * document type to the function that writes its blocks, and both public functions read it, so a
 * new row is at once listed and renderable. Rendering looks up the type, fills a frame with title,
 * header, footer and date, and hands frame and blocks to the typesetter.
 */
#include <stdexcept>

#include "document_plan.hpp"
#include "pdf/typesetter.hpp"
#include "portfolio.hpp"
#include "template_support.hpp"
#include "templates.hpp"

namespace merid::server::demo::content {

using pdf::typeset;
namespace {

using Template = BlockList (*)(const CaseSpec&, const DocumentSpec&);

struct TemplateEntry {
    const char* document_type;
    Template render;
    bool transcript;
};

// Both coverage letter types share coverage_response, which receives the DocumentSpec and can tell
// them apart by its type.
constexpr TemplateEntry kTemplates[] = {
    {"accident_report", accident_report, false},
    {"verified_complaint", verified_complaint, false},
    {"bill_of_particulars", bill_of_particulars, false},
    {"ebt_plaintiff", plaintiff_deposition, true},
    {"ebt_defendant", superintendent_deposition, true},
    {"decision_and_order", summary_judgment_decision, false},
    {"medical_record", medical_record, false},
    {"insurance_policy", insurance_policy, false},
    {"subcontract", subcontract, false},
    {"tender_letter", tender_letter, false},
    {"disclaimer_letter", coverage_response, false},
    {"reservation_of_rights_letter", coverage_response, false},
};

}  // namespace

const std::vector<std::string>& renderable_document_types() {
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const std::vector<std::string> kTypes = [] {
        std::vector<std::string> types;
        for (const auto& entry : kTemplates) types.emplace_back(entry.document_type);
        return types;
    }();
    return kTypes;
}

RenderedPdf render_document(const CaseSpec& c, const DocumentSpec& d) {
    for (const auto& entry : kTemplates) {
        if (d.document_type != entry.document_type) continue;
        DocumentFrame frame;
        frame.title = document_title(c, d.document_type);
        frame.header_left = c.case_caption.empty() ? c.claimant_name : c.case_caption;
        frame.header_right = index_label(c);
        // An undated document gets the title alone; a dated one reads like "Verified Complaint —
        // April 11, 2023".
        frame.footer_left =
            frame.title + (d.document_date.empty() ? "" : " — " + long_date(d.document_date));
        frame.transcript = entry.transcript;
        frame.creation_date = d.document_date;
        return typeset(frame, entry.render(c, d).blocks());
    }
    throw std::invalid_argument("no template renders document type " + d.document_type);
}

}  // namespace merid::server::demo::content
