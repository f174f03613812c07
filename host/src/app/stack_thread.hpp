#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace merid::host {

inline constexpr std::size_t context_stack_bytes = std::size_t{8} << 20;

// Runs body on a new thread with a stack of stack_bytes and waits for it to finish. Returns
// the system's error text when the thread cannot be created; body must not throw.
std::optional<std::string> run_with_stack(std::size_t stack_bytes,
                                          const std::function<void()>& body);

}  // namespace merid::host
