#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace merid::host::tools {

// One file of the interface build, keyed by its absolute path ("/assets/app-1a2b.js").
struct SourceFile {
    std::string key;
    QByteArray bytes;
};

struct TableRecord {
    std::string path;
    std::size_t offset = 0;
    std::size_t compressed_size = 0;
    std::size_t size = 0;
    std::string sha256;  // base64, script files only
};

// What the generated source holds: records sorted by key and the blob of Brotli streams,
// one stream per distinct file content.
struct TableModel {
    std::vector<TableRecord> records;
    QByteArray blob;
};

// Every regular file below dist_dir, sorted by key. Throws std::runtime_error when the
// folder or a file cannot be read.
std::vector<SourceFile> collect_files(const QString& dist_dir);

// Compresses each distinct content once with Brotli and records script digests.
TableModel build_table(const std::vector<SourceFile>& files);

// C++ source defining merid::host::embedded_assets() over the model.
std::string emit_source(const TableModel& model);

bool is_script(std::string_view key);
std::string sha256_base64(const QByteArray& bytes);

}  // namespace merid::host::tools
