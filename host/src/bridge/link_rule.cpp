#include "bridge/link_rule.hpp"

#include <array>

namespace merid::host {

bool is_shell_openable(std::string_view url) noexcept {
    constexpr std::array<std::string_view, 4> prefixes{"http://", "https://", "mailto:", "tel:"};
    for (const std::string_view prefix : prefixes) {
        if (url.starts_with(prefix) && url.size() > prefix.size()) return true;
    }
    return false;
}

bool is_external_link(std::string_view target, std::string_view href) noexcept {
    return target == "_blank" && is_shell_openable(href);
}

}  // namespace merid::host
