#pragma once
// The request a model provider answers: the question and the retrieved passages, each tagged
// with the mention the answer must cite it by.

#include <vector>

#include "chat/compose.hpp"
#include "chat/provider.hpp"

namespace merid::server::chat {

std::vector<PromptMessage> grounded_prompt(const ComposeInput& in);

}  // namespace merid::server::chat
