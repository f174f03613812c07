#pragma once

#include <QUrl>
#include <optional>
#include <span>
#include <string>
#include <variant>

namespace merid::host {

// What the command line asks of the host. Arguments it does not know are left to Qt and the
// web engine (for example -platform or --remote-debugging-port).
struct Options {
    std::optional<QUrl> dev_url;  // set: load this address instead of the embedded table
    bool show_help = false;
    bool show_version = false;
};

// --dev loads the default development address, --dev-url URL (or --dev-url=URL) another
// http(s) address. Returns the error text for a malformed option.
std::variant<Options, std::string> parse_options(std::span<char* const> args,
                                                 const QString& default_dev_url);

std::string usage_text();

}  // namespace merid::host
