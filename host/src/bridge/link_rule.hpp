#pragma once

#include <string_view>

namespace merid::host {

// Addresses the system's default handler may open: http(s) pages, mail and telephone links.
bool is_shell_openable(std::string_view url) noexcept;

// A click on an anchor with this target and href leaves the web view for the system handler.
// The page-side click handler (bridge.js) applies the same rule.
bool is_external_link(std::string_view target, std::string_view href) noexcept;

}  // namespace merid::host
