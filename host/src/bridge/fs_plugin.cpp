// File-system plug-in: read-only operations. Paths arrive resolved and checked against the read
// scope by the bridge endpoint.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include "bridge/operation_registry.hpp"

namespace merid::host {

namespace {

// Bytes travel to the page as base64 text in one message; larger files are refused rather
// than exhausting memory on both sides of the channel.
constexpr qint64 max_read_bytes = qint64{256} << 20;

// The type flags follow a symbolic link while is_symlink describes the entry itself. A link to a
// folder therefore reports both is_dir and is_symlink, and a dangling link only is_symlink.
QJsonObject describe(const QFileInfo& info) {
    return {{QStringLiteral("name"), info.fileName()},
            {QStringLiteral("is_dir"), info.isDir()},
            {QStringLiteral("is_file"), info.isFile()},
            {QStringLiteral("is_symlink"), info.isSymLink()}};
}

// Lists direct entries only, sorted by name. An empty folder resolves with an empty array, whereas
// a folder that cannot be listed rejects.
void read_dir(const QJsonObject& args, SettlementPtr settlement) {
    const QString path = args.value(QStringLiteral("path")).toString();
    const QDir dir(path);
    if (!QFileInfo(path).isDir() || !dir.isReadable()) {
        settlement->reject("io", QStringLiteral("Cannot list the folder %1").arg(path));
        return;
    }
    QJsonArray entries;
    // System is needed for dangling links and special files to appear, and Hidden for dot files.
    const auto filters = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    for (const QFileInfo& info : dir.entryInfoList(filters, QDir::Name)) {
        entries.push_back(describe(info));
    }
    settlement->resolve(entries);
}

void read_file(const QJsonObject& args, SettlementPtr settlement) {
    const QString path = args.value(QStringLiteral("path")).toString();
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        settlement->reject("io", QStringLiteral("Cannot read the file %1").arg(path));
        return;
    }
    // The size is tested before anything is loaded. A file of exactly 268,435,456 bytes still
    // passes, and the shift in the message turns that limit back into 256.
    if (file.size() > max_read_bytes) {
        settlement->reject("too_large", QStringLiteral("The file %1 is larger than %2 MiB")
                                            .arg(path)
                                            .arg(max_read_bytes >> 20));
        return;
    }
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got before a failure, so the error state has to be checked to
    // avoid passing off a truncated file as complete.
    if (file.error() != QFileDevice::NoError) {
        settlement->reject("io", QStringLiteral("Cannot read the file %1").arg(path));
        return;
    }
    // Base64 is pure ASCII, so Latin-1 conversion loses nothing; every 3 bytes become 4
    // characters.
    settlement->resolve(QString::fromLatin1(bytes.toBase64()));
}

// Size and time travel as doubles because JSON numbers are doubles in the page; integers stay
// exact up to 2^53.
void stat(const QJsonObject& args, SettlementPtr settlement) {
    const QFileInfo info(args.value(QStringLiteral("path")).toString());
    QJsonObject out = describe(info);
    out.insert(QStringLiteral("size"), static_cast<double>(info.size()));
    out.insert(QStringLiteral("modified_ms"),
               static_cast<double>(info.lastModified().toMSecsSinceEpoch()));
    out.insert(QStringLiteral("readonly"), !info.isWritable());
    settlement->resolve(out);
}

// These operations need neither a window nor the scope, so the host is left unused.
void install(OperationRegistry& registry, PluginHost&) {
    registry.add("fs.read_dir", &read_dir);
    registry.add("fs.read_file", &read_file);
    registry.add("fs.stat", &stat);
}

}  // namespace

Plugin fs_plugin() {
    return {"fs", &install};
}

}  // namespace merid::host
