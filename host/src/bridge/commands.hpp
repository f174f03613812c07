#pragma once

#include <optional>
#include <string_view>

namespace merid::host {

inline constexpr std::string_view desktop_status_command = "get_desktop_status";
inline constexpr std::string_view desktop_status_text =
    "Merid Intelligence v8.7.0 Desktop Engine Online \u2014 Secure Local Storage Active";

// The host's own commands: the answer to a known name, nullopt for any other (declined).
std::optional<std::string_view> handle_command(std::string_view name) noexcept;

}  // namespace merid::host
