#pragma once

#include "document_blocks.hpp"
#include "portfolio.hpp"

namespace merid::server::seed {

// One function per document template; each returns the document's text as blocks.
BlockList accident_report(const CaseSpec& c, const DocumentSpec& d);
BlockList verified_complaint(const CaseSpec& c, const DocumentSpec& d);
BlockList bill_of_particulars(const CaseSpec& c, const DocumentSpec& d);
BlockList plaintiff_deposition(const CaseSpec& c, const DocumentSpec& d);
BlockList medical_record(const CaseSpec& c, const DocumentSpec& d);
BlockList insurance_policy(const CaseSpec& c, const DocumentSpec& d);
BlockList subcontract(const CaseSpec& c, const DocumentSpec& d);
BlockList tender_letter(const CaseSpec& c, const DocumentSpec& d);
BlockList coverage_response(const CaseSpec& c, const DocumentSpec& d);  // disclaimer or reservation

}  // namespace merid::server::seed
