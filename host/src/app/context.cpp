/*
 * Builds the context from the parsed options, in a development form that loads a given address and
 * a release form that loads the embedded interface. The wrapper runs such a build on a thread with
 * a chosen stack size and turns each kind of failure into an end of the process, so its caller
 * always receives a complete context.
 */
#include "app/context.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

#include "assets/app_scheme.hpp"
#include "bridge/page_origin.hpp"

namespace merid::host {

Context build_context(const Options& options, const AssetTableData& assets) {
    // The origin is derived from the same address the window loads, so the two agree. The embedded
    // data is not looked at here, so its checks do not run.
    if (options.dev_url) {
        return Context{WindowConfig{},
                       *options.dev_url,
                       origin_of(*options.dev_url),
                       true,
                       ReadScope::for_current_user(),
                       AssetTable{}};
    }
    return Context{WindowConfig{},    app_url(), app_origin(), false, ReadScope::for_current_user(),
                   AssetTable(assets)};
}

Context build_context_or_exit(const std::function<Context()>& build, std::size_t stack_bytes) {
    std::optional<Context> context;
    std::string failure;
    const auto thread_error = run_with_stack(stack_bytes, [&] {
        // An exception leaving a thread's entry function would terminate the process, so it is
        // kept as text; an empty context afterwards signals the failure.
        try {
            context.emplace(build());
        } catch (const std::exception& e) {
            failure = e.what();
        } catch (...) {
            failure = "unknown error";
        }
    });
    if (thread_error) {
        std::fprintf(stderr, "unable to create thread with %zuMiB stack: %s\n", stack_bytes >> 20,
                     thread_error->c_str());
        std::abort();
    }
    if (!context) {
        std::fprintf(stderr, "merid-desktop: the generated context panicked during creation: %s\n",
                     failure.c_str());
        std::fflush(stderr);
        std::exit(101);
    }
    return std::move(*context);
}

}  // namespace merid::host
