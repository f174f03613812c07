#pragma once

#include <string_view>

namespace merid::host {

// Addresses the system's default handler may open: http(s) pages, mail and telephone links.
bool is_shell_openable(std::string_view url) noexcept;

// A click on an anchor with this target and href leaves the web view for the system handler.
// The page-side click handler (bridge.js) applies the same rule.
bool is_external_link(std::string_view target, std::string_view href) noexcept;

enum class Navigation { Stay, OpenInSystem, Refuse };

// Where a navigation of the window's own page leads. Within the app's origin (its object links
// included) the page goes there; a web, mail or telephone address opens in the system handler
// and the window stays on the app; anything else is refused. `url_origin` is scheme://host[:port]
// of `url`, empty when it has none.
Navigation main_frame_navigation(std::string_view app_origin, std::string_view url_origin,
                                 std::string_view url) noexcept;

}  // namespace merid::host
