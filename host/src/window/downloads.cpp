/*
 * Picks a free file name in the Downloads folder for a requested download and accepts it there.
 * DownloadSaver::save cleans the page's suggestion, numbers it while it is taken, and reserves the
 * resulting path until the request finishes. The two name helpers work on text alone; the folder
 * and the reservations reach them only through the predicate.
 */
#include "window/downloads.hpp"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <algorithm>

namespace merid::host {

QString download_file_name(const QString& suggested) {
    // Without a separator cut is -1, so mid(0) keeps the whole name; "notes/" leaves an empty one.
    const qsizetype cut =
        std::max(suggested.lastIndexOf(QLatin1Char('/')), suggested.lastIndexOf(QLatin1Char('\\')));
    QString name;
    for (const QChar c : suggested.mid(cut + 1)) {
        if (c.category() != QChar::Other_Control) name.append(c);
    }
    name = name.trimmed();
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        return QStringLiteral("download");
    return name;
}

QString unique_file_name(const QString& name, const std::function<bool(const QString&)>& taken) {
    if (!taken(name)) return name;
    // The suffix is the last extension only, and only when there is a stem before it.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at index 0 counts as part of the stem: ".env" has no suffix, while "a.csv" splits into
    // "a" and ".csv".
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString suffix = dot > 0 ? name.mid(dot) : QString();
    for (int n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(suffix);
        if (!taken(candidate)) return candidate;
    }
}

DownloadSaver::DownloadSaver(QWebEngineProfile& profile, QObject* parent) : QObject(parent) {
    connect(&profile, &QWebEngineProfile::downloadRequested, this, &DownloadSaver::save);
}

void DownloadSaver::save(QWebEngineDownloadRequest* request) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        request->cancel();
        return;
    }
    const QDir dir(folder);
    const QString name =
        unique_file_name(download_file_name(request->suggestedFileName()), [&](const QString& n) {
            const QString path = dir.filePath(n);
            return in_progress_.contains(path) || QFileInfo::exists(path);
        });
    const QString path = dir.filePath(name);
    // The parent of the final path must be the folder itself; otherwise the request is cancelled
    // before anything is reserved.
    if (QFileInfo(path).absoluteDir() != QDir(dir.absolutePath())) {
        request->cancel();
        return;
    }
    // Reserved before accept(), since the file may not be on disk yet and a second download of
    // that name would get the same path.
    in_progress_.insert(path);
    connect(request, &QWebEngineDownloadRequest::isFinishedChanged, this,
            [this, path] { in_progress_.remove(path); });
    request->setDownloadDirectory(dir.absolutePath());
    request->setDownloadFileName(name);
    request->accept();
}

}  // namespace merid::host
