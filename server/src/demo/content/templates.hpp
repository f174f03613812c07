#pragma once

#include "pdf/document_blocks.hpp"
#include "portfolio.hpp"

namespace merid::server::demo::content {

using pdf::Block;
using pdf::BlockList;
using pdf::BlockStyle;
using pdf::DocumentFrame;

// One function per document template; each returns the document's text as blocks.
BlockList accident_report(const CaseSpec& c, const DocumentSpec& d);
BlockList verified_complaint(const CaseSpec& c, const DocumentSpec& d);
BlockList bill_of_particulars(const CaseSpec& c, const DocumentSpec& d);
BlockList plaintiff_deposition(const CaseSpec& c, const DocumentSpec& d);
BlockList superintendent_deposition(const CaseSpec& c, const DocumentSpec& d);
BlockList summary_judgment_decision(const CaseSpec& c, const DocumentSpec& d);
BlockList medical_record(const CaseSpec& c, const DocumentSpec& d);
BlockList insurance_policy(const CaseSpec& c, const DocumentSpec& d);
BlockList subcontract(const CaseSpec& c, const DocumentSpec& d);
BlockList tender_letter(const CaseSpec& c, const DocumentSpec& d);
BlockList coverage_response(const CaseSpec& c, const DocumentSpec& d);  // disclaimer or reservation

// Title page, appearances and stipulation shared by the deposition transcripts.
void transcript_opening(BlockList& b, const CaseSpec& c, const DocumentSpec& d,
                        const std::string& witness, const std::string& capacity,
                        const std::string& host_firm);

}  // namespace merid::server::demo::content
