#pragma once

#include "civil_date.hpp"
#include "portfolio.hpp"
#include "seeded_random.hpp"

namespace merid::server::demo::content {

// Chooses the 4-8 documents a case of this stage would hold, with dates, sources and
// filenames; reads the case's facts, so call it last.
// Papers dated after `as_of` are not written yet and are left out.
std::vector<DocumentSpec> plan_documents(SeededRandom& rng, const CaseSpec& c,
                                         const CivilDate& as_of);

// The human title a document type is filed under ("Verified Bill of Particulars").
std::string document_title(const CaseSpec& c, const std::string& document_type);

}  // namespace merid::server::demo::content
