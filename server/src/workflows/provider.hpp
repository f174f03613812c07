#pragma once
// The narrative a model provider may write into a draft: a summary of the case written from the
// same passages the local drafter cites. Each "[Doc #12 ch.3 p.4]" mention of a passage it was
// given becomes a footnote, as a citation does; a mention of anything it was not given is
// dropped, and so is a sentence left without one. A provider that is not configured or fails
// leaves the local draft as it is.

#include <optional>
#include <string>

#include "app/services.hpp"
#include "intelligence/material.hpp"
#include "store/database.hpp"
#include "workflows/draft.hpp"

namespace merid::server::workflows {

inline constexpr const char* kLocalDrafter = "the local drafter";

// Adds the provider's summary to the draft; the drafter's name ("<provider> <model>") when it
// did, nothing when the local draft stands alone.
std::optional<std::string> narrate_with_provider(app::Services& s, store::Connection& c,
                                                 std::int64_t user_id,
                                                 const intelligence::Material& m, Draft& d);

// The summary paragraph of a reply: its sentences with their mentions turned into citations of
// the material's facts (exposed for tests). Empty when no sentence cites a passage it was given.
Paragraph summary_from_reply(const std::string& reply, const intelligence::Material& m, Draft& d);

// The name the job shows while drafting: the provider the user's run would use, else the local
// drafter.
std::string planned_drafter(app::Services& s, store::Connection& c, std::int64_t user_id);

}  // namespace merid::server::workflows
