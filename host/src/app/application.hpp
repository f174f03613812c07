#pragma once

#include <QApplication>
#include <QWebEngineProfile>
#include <functional>
#include <memory>
#include <vector>

#include "app/context.hpp"
#include "assets/asset_scheme_handler.hpp"
#include "bridge/core_operations.hpp"
#include "bridge/operation_registry.hpp"
#include "window/main_window.hpp"

namespace merid::host {

class Application;

// Runs once the application and its window exist; false stops the start.
using SetupHook = std::function<bool(Application&)>;

// The running desktop application: the Qt application object, the web profile answering the
// app scheme from the asset table, the plug-ins' operations and the window `main`.
class Application {
public:
    // Throws std::runtime_error when a part cannot be built or the setup hook fails.
    Application(int& argc, char** argv, Context context, const std::vector<Plugin>& plugins,
                const SetupHook& setup, CommandHandler commands);
    ~Application();

    // The event loop; returns when the last window has closed.
    int run();

    MainWindow& window() noexcept { return *window_; }
    const Context& context() const noexcept { return context_; }

private:
    Context context_;
    std::unique_ptr<QApplication> qt_app_;
    std::unique_ptr<QWebEngineProfile> profile_;
    std::unique_ptr<AssetSchemeHandler> scheme_handler_;
    OperationRegistry registry_;
    std::unique_ptr<PluginHost> plugin_host_;
    std::unique_ptr<MainWindow> window_;
};

}  // namespace merid::host
