#pragma once

#include <string_view>

#include "portfolio.hpp"
#include "seeded_random.hpp"

namespace merid::server::demo::content {

// Draws how the claimant was hurt: hazard, trade, task, equipment, height, safety devices,
// and the Industrial Code sections a plaintiff would plead for it. Sets claimant.trade.
void draw_incident(SeededRandom& rng, Claimant& claimant, IncidentFacts& incident);

// Draws injuries consistent with the incident (loss_date set), and the providers who treated
// them. Inside New York City the ambulance is FDNY EMS.
Injuries draw_injuries(SeededRandom& rng, const IncidentFacts& incident,
                       std::string_view emergency_facility, bool in_new_york_city);

}  // namespace merid::server::demo::content
