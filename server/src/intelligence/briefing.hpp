#pragma once
// The case briefing written by local rules from the case's facts: `== SECTION n: Title ==`
// sections, each sentence that states a document fact ending with its "[Doc #12 ch.3 p.4]"
// mention, and the citations of those mentions in the assistant's shape. And the action items
// the same facts call for.

#include <boost/json.hpp>
#include <string>
#include <vector>

#include "intelligence/material.hpp"
#include "intelligence/store.hpp"

namespace merid::server::intelligence {

struct Briefing {
    std::string text;
    boost::json::array citations;
};

Briefing write_briefing(const Material& m, const boost::json::object& analysis);

// The action items the record calls for as of `today` (YYYY-MM-DD), keyed per rule.
std::vector<RuleItem> action_items_for(const Material& m, const std::string& today);

// YYYY-MM-DD plus `days`; empty for a date that does not parse.
std::string add_days(const std::string& ymd, int days);

}  // namespace merid::server::intelligence
