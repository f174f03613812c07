#pragma once
// The local, deterministic fact rules: labelled fields, sentence patterns, deposition answers,
// pleaded Industrial Code sections and coverage letters. Every fact they return quotes the
// document text over its range; anything that would not is dropped.

#include <vector>

#include "intelligence/fact.hpp"

namespace merid::server::intelligence {

std::vector<Fact> extract_facts(const SourceDocument& doc);

// A date written "March 14, 2023" or "03/14/2023" as YYYY-MM-DD; empty when it is neither.
std::string normalize_date(std::string_view text);

}  // namespace merid::server::intelligence
