#pragma once

#include <memory>
#include <vector>

#include "app/application.hpp"

namespace merid::host {

// Collects what the application is made of, in start-up order: plug-ins, the setup hook and
// the command handler; build() then joins them with the compiled-in context.
class HostBuilder {
public:
    // Default settings: registers the app scheme and the application's identity. Must run
    // before any Qt application object exists.
    static HostBuilder with_defaults();

    HostBuilder& plugin(Plugin plugin);
    HostBuilder& setup(SetupHook hook);
    HostBuilder& invoke_handler(CommandHandler handler);

    // Throws std::runtime_error when the application cannot be built.
    std::unique_ptr<Application> build(Context context, int& argc, char** argv) const;

private:
    HostBuilder() = default;

    std::vector<Plugin> plugins_;
    SetupHook setup_;
    CommandHandler commands_;
};

}  // namespace merid::host
