#pragma once
// Facts a configured model provider reads from a document's passages. Only a fact whose quote is
// found word for word in the passage it names is kept, placed where it stands in the document;
// output that does not parse, or a provider that fails, gives nothing, and the local rules stand
// alone.

#include <optional>
#include <vector>

#include "chat/provider.hpp"
#include "intelligence/fact.hpp"

namespace merid::server::intelligence {

std::optional<std::vector<Fact>> provider_facts(const chat::ProviderEndpoint& endpoint,
                                                const SourceDocument& doc);

// The facts of a model's reply to the passages of `doc` (exposed for tests).
std::optional<std::vector<Fact>> facts_from_reply(const std::string& reply,
                                                  const SourceDocument& doc,
                                                  const std::string& model);

}  // namespace merid::server::intelligence
