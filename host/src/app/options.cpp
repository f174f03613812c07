/*
 * Turns the command line into an Options value or an error text, acting on nothing itself. Both
 * development options end in one address check, so the built-in default must pass the same test as
 * a typed address.
 */
#include "app/options.hpp"

#include <string_view>

namespace merid::host {

namespace {

std::optional<QUrl> dev_address(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    const bool web =
        url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    if (!url.isValid() || !web || url.host().isEmpty()) return std::nullopt;
    return url;
}

}  // namespace

std::variant<Options, std::string> parse_options(std::span<char* const> args,
                                                 const QString& default_dev_url) {
    Options options;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        std::optional<QString> dev_text;
        if (arg == "--help" || arg == "-h") {
            options.show_help = true;
        } else if (arg == "--version") {
            options.show_version = true;
        } else if (arg == "--dev") {
            dev_text = default_dev_url;
        } else if (arg == "--dev-url") {
            if (i + 1 >= args.size()) return std::string("--dev-url needs an address");
            // Steps over the value so that the next turn does not read it as an option.
            dev_text = QString::fromUtf8(args[++i]);
        } else if (arg.starts_with("--dev-url=")) {
            dev_text = QString::fromUtf8(arg.substr(std::string_view("--dev-url=").size()));
        }
        // An empty value, as in "--dev-url=", still counts as given and is reported. Of several
        // valid addresses the last wins. Help and version do not stop the loop, so a malformed
        // address after --help is still an error.
        if (dev_text) {
            options.dev_url = dev_address(*dev_text);
            if (!options.dev_url) {
                return "not an http(s) address for --dev-url: " + dev_text->toStdString();
            }
        }
    }
    return options;
}

std::string usage_text() {
    return "usage: merid-desktop [--dev | --dev-url URL] [--version] [--help]\n"
           "  (no option)     show the interface embedded in this executable\n"
           "  --dev           load the development server (" MERID_DEV_URL
           ") instead\n"
           "  --dev-url URL   load URL instead of the embedded interface\n";
}

}  // namespace merid::host
