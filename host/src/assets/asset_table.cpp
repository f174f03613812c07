/*
 * Looks up embedded files by path and decompresses them on demand. The constructor checks order
 * and byte ranges once, and the later methods rely on that: find() searches by halves and read()
 * indexes the blob without testing again. Records and blob are only viewed, so they must outlive
 * the table.
 */
#include "assets/asset_table.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace merid::host {

namespace {

constexpr std::string_view entry_document = "/index.html";

std::string normalised(std::string_view request_path) {
    std::string path(request_path);
    if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
    return path;
}

}  // namespace

AssetTable::AssetTable(const AssetTableData& data) : data_(data) {
    std::string_view previous;
    for (const AssetRecord& record : data.records) {
        if (record.path.empty() || record.path.front() != '/') {
            throw std::runtime_error("asset key is not absolute: " + std::string(record.path));
        }
        if (!previous.empty() && !(previous < record.path)) {
            throw std::runtime_error("asset keys are not sorted and unique at " +
                                     std::string(record.path));
        }
        // Subtracting instead of adding offset and length avoids overflow. With a blob of 100,
        // offset 90 and length 20, 20 exceeds the remaining 10 and the record is refused.
        if (record.offset > data.blob.size() ||
            record.compressed_size > data.blob.size() - record.offset) {
            throw std::runtime_error("asset bytes lie outside the table: " +
                                     std::string(record.path));
        }
        previous = record.path;
    }
}

const AssetRecord* AssetTable::find(std::string_view path) const noexcept {
    const auto records = data_.records;
    const auto it = std::lower_bound(
        records.begin(), records.end(), path,
        [](const AssetRecord& record, std::string_view key) { return record.path < key; });
    // The search returns the first key not less than path, which may be a different one, so
    // equality is tested too. An empty table yields null.
    return it != records.end() && it->path == path ? &*it : nullptr;
}

const AssetRecord* AssetTable::resolve(std::string_view request_path) const {
    const std::string path = normalised(request_path);
    // The order decides which file wins: "/settings" tries itself, "/settings.html",
    // "/settings/index.html" and last the entry document, which lets the interface handle routes
    // that have no file.
    if (const AssetRecord* exact = find(path)) return exact;
    if (const AssetRecord* page = find(path + ".html")) return page;
    const std::string index = path.back() == '/' ? path + "index.html" : path + "/index.html";
    if (const AssetRecord* folder = find(index)) return folder;
    return find(entry_document);
}

std::optional<QByteArray> AssetTable::read(const AssetRecord& record) const {
    QByteArray out(static_cast<qsizetype>(record.size), Qt::Uninitialized);
    // Goes in as the buffer's capacity and comes back as the bytes written. A longer stream fails
    // in the decoder for lack of room, a shorter one at the size comparison.
    std::size_t decoded_size = record.size;
    const auto result =
        BrotliDecoderDecompress(record.compressed_size, data_.blob.data() + record.offset,
                                &decoded_size, reinterpret_cast<std::uint8_t*>(out.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != record.size) {
        return std::nullopt;
    }
    return out;
}

std::vector<std::string_view> AssetTable::script_digests() const {
    std::vector<std::string_view> digests;
    for (const AssetRecord& record : data_.records) {
        // Files other than scripts carry an empty digest and are skipped; identical scripts stored
        // under two paths appear twice.
        if (!record.sha256.empty()) digests.push_back(record.sha256);
    }
    return digests;
}

}  // namespace merid::host
