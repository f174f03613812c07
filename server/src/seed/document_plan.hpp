#pragma once

#include "portfolio.hpp"
#include "seeded_random.hpp"

namespace merid::server::seed {

// The day the demo portfolio is written as of: nothing in it is dated later, and upcoming
// appearances and trials fall after it.
inline constexpr const char* kPortfolioAsOf = "2026-01-12";

// Chooses the 4-8 documents a case of this stage would hold, with dates, sources and
// filenames; reads the case's facts, so call it last.
std::vector<DocumentSpec> plan_documents(SeededRandom& rng, const CaseSpec& c);

// The human title a document type is filed under ("Verified Bill of Particulars").
std::string document_title(const CaseSpec& c, const std::string& document_type);

}  // namespace merid::server::seed
