/*
 * Compares the whole name, case included; the returned view refers to static text.
 */
#include "bridge/commands.hpp"

namespace merid::host {

std::optional<std::string_view> handle_command(std::string_view name) noexcept {
    if (name == desktop_status_command) return desktop_status_text;
    return std::nullopt;
}

}  // namespace merid::host
