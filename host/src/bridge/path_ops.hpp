#pragma once

#include <QString>
#include <QStringList>

namespace merid::host::path_ops {

// POSIX path utilities on text; none of them touches the file system.

// Collapses repeated separators, "." and ".."; ".." never climbs above "/". Empty gives ".".
QString normalize(const QString& path);
// The non-empty parts joined with "/" and normalised.
QString join(const QStringList& parts);
// The last component; with suffix, that suffix removed when the name is longer than it.
QString basename(const QString& path, const QString& suffix = {});
QString dirname(const QString& path);
// From the last "." of the last component ("" when there is none or the name starts with it).
QString extname(const QString& path);
// Right to left until a part is absolute, then against working_dir; normalised.
QString resolve(const QStringList& parts, const QString& working_dir);

}  // namespace merid::host::path_ops
