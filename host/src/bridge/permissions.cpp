/*
 * Grants a call only when one table row matches its operation and window and its page is on the
 * content origin.
 */
#include "bridge/permissions.hpp"

namespace merid::host {

const Permission* find_permission(std::string_view operation, const CallSite& site,
                                  std::string_view content_origin) noexcept {
    for (const Permission& permission : permission_table) {
        if (permission.operation != operation || permission.window != site.window) continue;
        // An empty content origin matches no page, even one whose own origin is also empty.
        const bool origin_ok = permission.origin == OriginRule::content &&
                               !content_origin.empty() && site.origin == content_origin;
        if (origin_ok) return &permission;
    }
    return nullptr;
}

}  // namespace merid::host
