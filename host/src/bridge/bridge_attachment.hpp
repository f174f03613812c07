#pragma once

#include <QString>

#include "bridge/operation_registry.hpp"
#include "bridge/read_scope.hpp"
#include "window/web_page.hpp"

namespace merid::host {

// Gives the page of one window its bridge: a web channel carrying the endpoint, and the bridge
// script (qwebchannel.js and bridge.js, both shipped as resources) injected at document creation
// into the main frame of documents of the content origin only.
void attach_bridge(WebPage& page, std::string window_label, const QString& content_origin,
                   const OperationRegistry& registry, ReadScope& scope);

}  // namespace merid::host
