/*
 * Gathers plug-ins, setup hook and command handler through chained setters, then hands them to a
 * new Application. Plug-ins keep the order in which they were added, while a second hook or
 * handler replaces the first.
 */
#include "app/host_builder.hpp"

#include <QCoreApplication>

#include "app/identity.hpp"
#include "assets/app_scheme.hpp"

namespace merid::host {

namespace {

QString text(std::string_view value) {
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

}  // namespace

HostBuilder HostBuilder::with_defaults() {
    // Qt WebEngine accepts custom schemes only before the application object exists, and build()
    // is what creates that object.
    register_app_scheme();
    QCoreApplication::setApplicationName(text(identity::package_name));
    QCoreApplication::setApplicationVersion(text(identity::version));
    QCoreApplication::setOrganizationDomain(QStringLiteral("meridintelligence.com"));
    return HostBuilder{};
}

HostBuilder& HostBuilder::plugin(Plugin plugin) {
    plugins_.push_back(plugin);
    return *this;
}

HostBuilder& HostBuilder::setup(SetupHook hook) {
    setup_ = std::move(hook);
    return *this;
}

HostBuilder& HostBuilder::invoke_handler(CommandHandler handler) {
    commands_ = std::move(handler);
    return *this;
}

// Leaves the builder unchanged: only the context is moved, and the handler is copied.
std::unique_ptr<Application> HostBuilder::build(Context context, int& argc, char** argv) const {
    return std::make_unique<Application>(argc, argv, std::move(context), plugins_, setup_,
                                         commands_);
}

}  // namespace merid::host
