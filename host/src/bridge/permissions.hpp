#pragma once

#include <array>
#include <string_view>

namespace merid::host {

inline constexpr std::string_view main_window_label = "main";

// Which origin a grant applies to. The content origin is the page's own: merid://app in the
// release build, the development server's origin in the development build.
enum class OriginRule { content };

// Which paths a grant may touch.
enum class ScopeRule { none, read_scope };

struct Permission {
    std::string_view operation;
    std::string_view window;
    OriginRule origin;
    ScopeRule scope;
};

// Every operation the page may call. Anything absent is denied; nothing here writes, deletes,
// renames, copies, watches, spawns, kills or creates a window or web view.
inline constexpr std::array<Permission, 17> permission_table{{
    {"app.name", main_window_label, OriginRule::content, ScopeRule::none},
    {"app.version", main_window_label, OriginRule::content, ScopeRule::none},
    {"app.identifier", main_window_label, OriginRule::content, ScopeRule::none},
    {"core.invoke", main_window_label, OriginRule::content, ScopeRule::none},
    {"dialog.open", main_window_label, OriginRule::content, ScopeRule::none},
    {"dialog.save", main_window_label, OriginRule::content, ScopeRule::none},
    {"dialog.message", main_window_label, OriginRule::content, ScopeRule::none},
    {"fs.read_dir", main_window_label, OriginRule::content, ScopeRule::read_scope},
    {"fs.read_file", main_window_label, OriginRule::content, ScopeRule::read_scope},
    {"fs.stat", main_window_label, OriginRule::content, ScopeRule::read_scope},
    {"path.join", main_window_label, OriginRule::content, ScopeRule::none},
    {"path.basename", main_window_label, OriginRule::content, ScopeRule::none},
    {"path.dirname", main_window_label, OriginRule::content, ScopeRule::none},
    {"path.extname", main_window_label, OriginRule::content, ScopeRule::none},
    {"path.normalize", main_window_label, OriginRule::content, ScopeRule::none},
    {"path.resolve", main_window_label, OriginRule::content, ScopeRule::none},
    {"shell.open", main_window_label, OriginRule::content, ScopeRule::none},
}};

// Where a call comes from: the label of the window whose page made it and that page's origin.
struct CallSite {
    std::string_view window;
    std::string_view origin;
};

// The grant covering this call, or null when the call is denied.
const Permission* find_permission(std::string_view operation, const CallSite& site,
                                  std::string_view content_origin) noexcept;

}  // namespace merid::host
