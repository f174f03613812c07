#pragma once

#include <QByteArray>
#include <optional>
#include <string_view>
#include <vector>

#include "assets/asset_records.hpp"

namespace merid::host {

// Read-only view of the embedded interface files. Immutable after construction, so any number
// of threads may resolve and decompress at once without locking.
class AssetTable {
public:
    // The empty table of the development build.
    AssetTable() = default;

    // Checks the generated data (sorted unique absolute keys, byte ranges inside the blob);
    // throws std::runtime_error when it is inconsistent.
    explicit AssetTable(const AssetTableData& data);

    bool empty() const noexcept { return data_.records.empty(); }
    std::size_t size() const noexcept { return data_.records.size(); }
    std::span<const AssetRecord> records() const noexcept { return data_.records; }

    // The record stored under exactly this key, or null.
    const AssetRecord* find(std::string_view path) const noexcept;

    // The record answering a request path: P, then P.html, then P/index.html, then
    // /index.html. Null only when the entry document itself is absent.
    const AssetRecord* resolve(std::string_view request_path) const;

    // Decompresses one record; nullopt when its stored stream is damaged.
    std::optional<QByteArray> read(const AssetRecord& record) const;

    // SHA-256 (base64) digests of the script files, in key order.
    std::vector<std::string_view> script_digests() const;

private:
    AssetTableData data_{};
};

}  // namespace merid::host
