#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "bridge/operation_registry.hpp"

namespace merid::host {

// Answers a host command by name, or nullopt to decline it.
using CommandHandler = std::function<std::optional<std::string_view>(std::string_view name)>;

// The framework's own read-only set: application metadata, path utilities and the command
// call that reaches the installed command handler.
void install_core_operations(OperationRegistry& registry, CommandHandler commands);

}  // namespace merid::host
