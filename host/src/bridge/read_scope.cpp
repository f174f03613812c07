/*
 * Decides whether a path may be read. Roots, picks and queries all go through the same resolver,
 * so the text comparisons work on absolute paths free of links and dots. Roots are fixed at
 * construction, while later picks widen what check allows.
 */
#include "bridge/read_scope.hpp"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace merid::host {

namespace {

// Empty means relative or not existing, since canonicalFilePath gives an empty string for a
// missing file.
QString canonical(const QString& path) {
    if (!QDir::isAbsolutePath(path)) return {};
    return QFileInfo(path).canonicalFilePath();
}

// The added slash keeps siblings out: with root /data/notes, /data/notes/x is below it but
// /data/notes2 is not.
bool below(const QString& path, const QString& root) {
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

// /a/b gives /a, while /a and / both give /, so repeated climbing ends at the root.
QString parent_of(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

}  // namespace

ReadScope::ReadScope(const QStringList& roots) {
    for (const QString& root : roots) {
        const QString resolved = canonical(root);
        if (resolved.isEmpty() || resolved == QLatin1String("/")) continue;
        if (!roots_.contains(resolved)) roots_.push_back(resolved);
    }
}

ReadScope ReadScope::for_current_user() {
    QStringList roots;
    for (const auto location :
         {QStandardPaths::HomeLocation, QStandardPaths::DocumentsLocation,
          QStandardPaths::DownloadLocation, QStandardPaths::DesktopLocation}) {
        roots.push_back(QStandardPaths::writableLocation(location));
    }
    return ReadScope(roots);
}

ScopeCheck ReadScope::check(const QString& path) const {
    const QString resolved = canonical(path);
    if (resolved.isEmpty()) {
        // Nothing there: tell "not found" from "outside" by the nearest existing ancestor, so a
        // missing file inside the scope reads as missing and nothing outside is disclosed.
        if (!QDir::isAbsolutePath(path)) return {ScopeVerdict::outside, {}};
        // For a missing /r/a/b with /r/a missing too, the climb stops at /r; if that is allowed,
        // the answer is not_found. The ancestor found exists, so the nested check does not climb
        // again.
        QString ancestor = parent_of(QDir::cleanPath(path));
        while (canonical(ancestor).isEmpty() && ancestor != QLatin1String("/")) {
            ancestor = parent_of(ancestor);
        }
        const ScopeCheck parent = check(ancestor);
        return {parent.verdict == ScopeVerdict::allowed ? ScopeVerdict::not_found
                                                        : ScopeVerdict::outside,
                {}};
    }
    for (const QString& root : roots_) {
        if (below(resolved, root)) return {ScopeVerdict::allowed, resolved};
    }
    // With /p picked, /p and /p/a pass here, but /p/a/b does not because its parent is /p/a.
    for (const QString& folder : picked_folders_) {
        if (resolved == folder || parent_of(resolved) == folder) {
            return {ScopeVerdict::allowed, resolved};
        }
    }
    if (picked_files_.contains(resolved)) return {ScopeVerdict::allowed, resolved};
    return {ScopeVerdict::outside, {}};
}

void ReadScope::grant_picked_folder(const QString& path) {
    const QString resolved = canonical(path);
    if (!resolved.isEmpty() && !picked_folders_.contains(resolved)) {
        picked_folders_.push_back(resolved);
    }
}

void ReadScope::grant_picked_file(const QString& path) {
    const QString resolved = canonical(path);
    if (!resolved.isEmpty() && !picked_files_.contains(resolved)) picked_files_.push_back(resolved);
}

}  // namespace merid::host
