#include "app/application.hpp"

#include <QPixmap>
#include <stdexcept>

#include "assets/app_scheme.hpp"
#include "bridge/bridge_attachment.hpp"

namespace merid::host {

namespace {

// The interface's own icon doubles as the window icon where the platform shows one.
void set_window_icon(const AssetTable& assets) {
    const AssetRecord* icon = assets.find("/icon-192.png");
    if (icon == nullptr) return;
    QPixmap pixmap;
    if (const auto bytes = assets.read(*icon); bytes && pixmap.loadFromData(*bytes)) {
        QApplication::setWindowIcon(QIcon(pixmap));
    }
}

}  // namespace

Application::Application(int& argc, char** argv, Context context,
                         const std::vector<Plugin>& plugins, const SetupHook& setup,
                         CommandHandler commands)
    : context_(std::move(context)), qt_app_(std::make_unique<QApplication>(argc, argv)) {
    // A named profile keeps the interface's local storage (session, theme) between runs.
    profile_ = std::make_unique<QWebEngineProfile>(QStringLiteral("merid"));
    if (!context_.development) {
        scheme_handler_ = std::make_unique<AssetSchemeHandler>(context_.assets, nullptr);
        profile_->installUrlSchemeHandler(app_scheme_name, scheme_handler_.get());
        set_window_icon(context_.assets);
    }

    window_ = std::make_unique<MainWindow>(context_.window, *profile_);
    plugin_host_ = std::make_unique<PluginHost>(PluginHost{window_.get(), context_.scope});
    for (const Plugin& plugin : plugins) plugin.install(registry_, *plugin_host_);
    install_core_operations(registry_, std::move(commands));
    window_->page().keep_on_origin(context_.content_origin);
    attach_bridge(window_->page(), std::string(window_->label()), context_.content_origin,
                  registry_, context_.scope);

    if (setup && !setup(*this)) throw std::runtime_error("the setup hook failed");
    window_->open(context_.content_url, context_.window);
}

Application::~Application() {
    // Pages go before the profile they belong to, the profile before the application object.
    window_.reset();
    profile_.reset();
    scheme_handler_.reset();
}

int Application::run() {
    return QApplication::exec();
}

}  // namespace merid::host
