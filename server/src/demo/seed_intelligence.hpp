#pragma once
// The demo portfolio's case intelligence, made by the service's own case runs. Counted within
// each firm: a sixth of the cases (the first of each six) is never briefed; a sixth is briefed,
// sealed and approved, then given a later document, so its snapshot turns stale; the firm's
// second case is sealed and approved while current; the rest are briefed by queued runs once
// their documents are processed.

#include <cstdint>
#include <vector>

#include "app/services.hpp"
#include "demo/content/portfolio.hpp"
#include "documents/store.hpp"

namespace merid::server::demo {

// Which intelligence each seeded case gets, in portfolio order.
enum class IntelligencePlan { Never, StaleAfterSeal, Approved, Queued };
std::vector<IntelligencePlan> intelligence_plans(const std::vector<content::CaseSpec>& cases);

struct HeldBackDocument {
    std::size_t case_pos = 0;
    store::NewDocument document;
};

// Runs the plan over the seeded cases (after the seed's transaction): the runs of the stale and
// approved cases here, one job at a time; the rest queued for the service's workers.
void seed_intelligence(app::Services& s, const std::vector<std::int64_t>& case_ids,
                       const std::vector<IntelligencePlan>& plans,
                       const std::vector<HeldBackDocument>& held_back, std::int64_t reviewer);

}  // namespace merid::server::demo
