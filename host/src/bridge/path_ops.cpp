/*
 * Handles slash-separated paths purely as text, without touching the file system, so symbolic
 * links play no part in how ".." is folded. Joining and resolving assemble a string first and
 * leave the cleanup to normalize.
 */
#include "bridge/path_ops.hpp"

namespace merid::host::path_ops {

namespace {

// The length test keeps a lone "/" intact, so the root does not turn into an empty path.
QString strip_trailing_separators(QString path) {
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
    return path;
}

}  // namespace

// Folds the parts with a stack: "a/./b/../c" gives "a/c", and a relative path that cancels out
// gives ".".
QString normalize(const QString& path) {
    if (path.isEmpty()) return QStringLiteral(".");
    const bool absolute = path.startsWith(QLatin1Char('/'));
    QStringList kept;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) {
            // A kept ".." cannot be cancelled by the next one, so "../.." stays as it is. At the
            // root of an absolute path there is nothing above, and "/.." becomes "/".
            if (!kept.isEmpty() && kept.last() != QLatin1String("..")) {
                kept.removeLast();
            } else if (!absolute) {
                kept.push_back(part);
            }
            continue;
        }
        kept.push_back(part);
    }
    const QString joined = kept.join(QLatin1Char('/'));
    if (absolute) return QLatin1Char('/') + joined;
    return joined.isEmpty() ? QStringLiteral(".") : joined;
}

QString join(const QStringList& parts) {
    QStringList present;
    for (const QString& part : parts) {
        if (!part.isEmpty()) present.push_back(part);
    }
    return normalize(present.join(QLatin1Char('/')));
}

QString basename(const QString& path, const QString& suffix) {
    const QString trimmed = strip_trailing_separators(path);
    if (trimmed == QLatin1String("/")) return {};
    QString name = trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
    // A name equal to the suffix is kept whole: ".txt" stays ".txt", while "a.txt" becomes "a".
    if (!suffix.isEmpty() && name.size() > suffix.size() && name.endsWith(suffix)) {
        name.chop(suffix.size());
    }
    return name;
}

QString dirname(const QString& path) {
    if (path.isEmpty()) return QStringLiteral(".");
    const QString trimmed = strip_trailing_separators(path);
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) return QStringLiteral(".");
    if (slash == 0) return QStringLiteral("/");
    // Repeated slashes leave one behind after the cut: "a//b" gives "a/", then "a".
    return strip_trailing_separators(trimmed.left(slash));
}

QString extname(const QString& path) {
    const QString name = basename(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot marks a hidden name, not an extension, so ".profile" gives nothing and
    // "a.tar.gz" gives ".gz".
    if (dot <= 0 || name == QLatin1String("..")) return {};
    return name.mid(dot);
}

QString resolve(const QStringList& parts, const QString& working_dir) {
    QStringList used;
    // Walks from the right and stops at the first absolute part, since whatever precedes it has no
    // effect: "/a", "/b", "c" gives "/b/c".
    for (auto it = parts.crbegin(); it != parts.crend(); ++it) {
        if (it->isEmpty()) continue;
        used.prepend(*it);
        if (it->startsWith(QLatin1Char('/'))) return normalize(used.join(QLatin1Char('/')));
    }
    used.prepend(working_dir);
    return normalize(used.join(QLatin1Char('/')));
}

}  // namespace merid::host::path_ops
