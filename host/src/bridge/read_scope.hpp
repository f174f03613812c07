#pragma once

#include <QString>
#include <QStringList>

namespace merid::host {

enum class ScopeVerdict { allowed, outside, not_found };

struct ScopeCheck {
    ScopeVerdict verdict;
    QString canonical_path;  // the resolved path when allowed
};

// The folders the page may read, recursively. Every path is resolved to its canonical form
// (symbolic links, "." and ".." followed) before it is compared, so no spelling leaves the
// scope. Folders and files the user picked in a native dialog are added at run time.
class ReadScope {
public:
    // Roots that do not exist, are not absolute or resolve to the file-system root are dropped:
    // an unresolvable home folder must never widen the scope to the whole disk.
    explicit ReadScope(const QStringList& roots);

    // The user's home, documents, downloads and desktop folders.
    static ReadScope for_current_user();

    ScopeCheck check(const QString& path) const;

    // A picked folder is readable with its direct entries (not recursively); a picked file alone.
    void grant_picked_folder(const QString& path);
    void grant_picked_file(const QString& path);

    const QStringList& roots() const noexcept { return roots_; }

private:
    QStringList roots_;
    QStringList picked_folders_;
    QStringList picked_files_;
};

}  // namespace merid::host
