#pragma once
// Documents of the demo that wait on the pipeline or a person in ways the rest of the seed does
// not produce: two filed unprocessed for a batch run (staged), a coarse fax whose OCR is poor,
// and a Word file without text whose type comes from its name alone.

#include <cstdint>
#include <vector>

#include "app/services.hpp"
#include "demo/content/portfolio.hpp"
#include "store/database.hpp"

namespace merid::server::demo {

// Files them into the first firm's tenth case with documents, when it has one; returns how
// many.
int seed_waiting_documents(app::Services& s, store::Connection& c,
                           const std::vector<content::CaseSpec>& cases,
                           const std::vector<std::int64_t>& case_ids);

}  // namespace merid::server::demo
