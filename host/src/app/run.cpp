/*
 * Turns the command line into one run of the desktop process. Options are parsed first, so a
 * malformed option, a help request or a version request returns before any builder or context
 * exists. Otherwise a builder collects the plug-ins, the setup hook and the command handler, then
 * takes over the finished context and runs the application, whose result becomes the exit status.
 */
#include "app/run.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <span>
#include <variant>

#include "app/context.hpp"
#include "app/host_builder.hpp"
#include "app/identity.hpp"
#include "bridge/commands.hpp"

namespace merid::host {

namespace {

[[noreturn]] void abort_run(const char* error) {
    std::fprintf(stderr, "error while running Merid Desktop application: %s\n", error);
    // abort() need not flush stdio streams, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
}

}  // namespace

int run(int argc, char** argv, const AssetTableData& (*assets)(), Plugin dialog, PrintRoute print) {
    const auto parsed = parse_options(std::span<char* const>(argv, static_cast<std::size_t>(argc)),
                                      QStringLiteral(MERID_DEV_URL));
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        std::fprintf(stderr, "merid-desktop: %s\n%s", error->c_str(), usage_text().c_str());
        return 2;
    }
    const Options options = std::get<Options>(parsed);
    if (options.show_help) {
        std::fputs(usage_text().c_str(), stdout);
        return 0;
    }
    if (options.show_version) {
        std::printf("%s %s\n", identity::product_name.data(), identity::version.data());
        return 0;
    }

    HostBuilder builder = HostBuilder::with_defaults();
    builder.plugin(fs_plugin()).plugin(dialog).plugin(shell_plugin());
    // An empty route is skipped, which leaves the print dialog that PrintService installs in its
    // constructor.
    builder.setup([print = std::move(print)](Application& app) {
        if (print) app.window().set_print_route(print);
        return true;
    });
    builder.invoke_handler(&handle_command);

    Context context = build_context_or_exit([&] { return build_context(options, assets()); });

    try {
        return builder.build(std::move(context), argc, argv)->run();
    } catch (const std::exception& e) {
        abort_run(e.what());
    }
}

}  // namespace merid::host
