#pragma once

#include <QWebEngineUrlSchemeHandler>

#include "assets/asset_table.hpp"

namespace merid::host {

// Answers every request of the app scheme from the embedded table. A request for another
// host or with a method other than GET is denied; a path that resolves to nothing (only when
// the entry document is absent) fails as not found, so the page sees a failed load.
class AssetSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    AssetSchemeHandler(const AssetTable& table, QObject* parent);

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    const AssetTable& table_;
};

}  // namespace merid::host
