#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

class QWebEngineDownloadRequest;
class QWebEngineProfile;

namespace merid::host {

// The file name a download is saved under: the last component of the page's suggested name
// (a path in it never leads out of the folder), without control characters; "download" when
// nothing usable is left.
QString download_file_name(const QString& suggested);

// `name`, or "stem (n).suffix" with the smallest n from 1 for which `taken` is false.
QString unique_file_name(const QString& name, const std::function<bool(const QString&)>& taken);

// Saves every download of `profile` into the user's Downloads folder under its suggested name,
// made unique against the folder and the downloads still in progress. A download whose folder
// cannot be made is cancelled.
class DownloadSaver : public QObject {
    Q_OBJECT
public:
    DownloadSaver(QWebEngineProfile& profile, QObject* parent);

private:
    void save(QWebEngineDownloadRequest* request);

    QSet<QString> in_progress_;  // paths of accepted downloads not yet finished
};

}  // namespace merid::host
