/*
 * Connects a page to the native operations in two halves: a web channel that publishes the
 * endpoint, and a script that runs before the page's own code. The endpoint is a child of the
 * channel and the channel a child of the page, so both go away with the page. The registry and the
 * read scope are held by reference and must outlive it.
 */
#include "bridge/bridge_attachment.hpp"

#include <QFile>
#include <QPointer>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <stdexcept>

#include "bridge/bridge_endpoint.hpp"

namespace merid::host {

namespace {

// Throws when the resource cannot be opened, so the script is never inserted with part of its
// source absent.
QString resource_text(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("missing resource " + path.toStdString());
    }
    return QString::fromUtf8(file.readAll());
}

}  // namespace

void attach_bridge(WebPage& page, std::string window_label, const QString& content_origin,
                   const OperationRegistry& registry, ReadScope& scope) {
    auto* channel = new QWebChannel(&page);  // owned by the page
    channel->registerObject(QStringLiteral("merid"), new BridgeEndpoint(
                                                         std::move(window_label),
                                                         [page = QPointer<WebPage>(&page)] {
                                                             // The address is read at call time, so it follows
                                                             // navigation; once the page is gone the empty URL
                                                             // yields an empty origin.
                                                             return page ? page->url() : QUrl();
                                                         },
                                                         content_origin, registry, scope, channel));
    page.setWebChannel(channel);

    // The metadata block limits injection to the content origin; the host also checks the
    // origin of every call, so a foreign document could not use the channel either.
    const QString metadata = QStringLiteral(
                                 "// ==UserScript==\n// @include %1/*\n// @noframes\n"
                                 "// ==/UserScript==\n")
                                 .arg(content_origin);
    QWebEngineScript script;
    script.setName(QStringLiteral("merid-bridge"));
    // The metadata block has to lead the source, and qwebchannel.js has to run before bridge.js,
    // which builds on it. The newline keeps a closing line comment in the first from swallowing
    // the start of the second.
    script.setSourceCode(metadata + resource_text(QStringLiteral(":/qtwebchannel/qwebchannel.js")) +
                         QLatin1Char('\n') + resource_text(QStringLiteral(":/merid/bridge.js")));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    page.scripts().insert(script);
}

}  // namespace merid::host
