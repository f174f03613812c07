#pragma once

#include <QSize>
#include <QString>
#include <QUrl>
#include <functional>
#include <string_view>

#include "app/options.hpp"
#include "app/stack_thread.hpp"
#include "assets/asset_table.hpp"
#include "bridge/permissions.hpp"
#include "bridge/read_scope.hpp"

namespace merid::host {

// The one window the host opens.
struct WindowConfig {
    std::string_view label = main_window_label;
    QString title = QStringLiteral("Merid Intelligence");
    QSize inner_size{1400, 900};
    bool resizable = true;
    bool decorations = true;
    bool visible = true;
    bool focus = true;
};

// Everything the application is built from: configuration, the page's permissions and read
// scope, and the embedded asset table (empty in the development build).
struct Context {
    WindowConfig window;
    QUrl content_url;        // what the window loads
    QString content_origin;  // the origin the permission table grants
    bool development = false;
    ReadScope scope;
    AssetTable assets;
};

// Throws std::runtime_error when the generated data is inconsistent.
Context build_context(const Options& options, const AssetTableData& assets);

// Builds the context on a dedicated thread with a stack of stack_bytes and waits for it. When
// the thread cannot be created the process aborts with the system's error; when building fails
// inside the thread it reports the failure on one line and exits with status 101.
Context build_context_or_exit(const std::function<Context()>& build,
                              std::size_t stack_bytes = context_stack_bytes);

}  // namespace merid::host
