/*
 * Sorts addresses by literal, case-sensitive prefix tests, without parsing them.
 */
#include "bridge/link_rule.hpp"

#include <array>

namespace merid::host {

bool is_shell_openable(std::string_view url) noexcept {
    constexpr std::array<std::string_view, 4> prefixes{"http://", "https://", "mailto:", "tel:"};
    for (const std::string_view prefix : prefixes) {
        // Something must follow the prefix, so a bare "mailto:" is refused.
        if (url.starts_with(prefix) && url.size() > prefix.size()) return true;
    }
    return false;
}

bool is_external_link(std::string_view target, std::string_view href) noexcept {
    return target == "_blank" && is_shell_openable(href);
}

Navigation main_frame_navigation(std::string_view app_origin, std::string_view url_origin,
                                 std::string_view url) noexcept {
    if (app_origin.empty() || url_origin == app_origin) return Navigation::Stay;
    constexpr std::string_view blob = "blob:";
    // An object link embeds its creator's origin after "blob:". The slash must follow directly,
    // otherwise an origin ending in ":80" would also match one ending in ":8080".
    if (url.starts_with(blob) && url.substr(blob.size()).starts_with(app_origin) &&
        url.size() > blob.size() + app_origin.size() &&
        url[blob.size() + app_origin.size()] == '/') {
        return Navigation::Stay;
    }
    return is_shell_openable(url) ? Navigation::OpenInSystem : Navigation::Refuse;
}

}  // namespace merid::host
