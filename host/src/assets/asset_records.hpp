#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace merid::host {

// One file of the interface build as the generator stores it. Identical files share one
// compressed copy, so several records may name the same byte range of the blob.
struct AssetRecord {
    std::string_view path;        // absolute key, begins with "/"
    std::size_t offset;           // start of the Brotli stream in the blob
    std::size_t compressed_size;  // length of the Brotli stream
    std::size_t size;             // length of the decompressed file
    std::string_view sha256;      // base64 SHA-256 of a script file's bytes; empty otherwise
};

// The generated table: records sorted by path (strictly ascending) over one blob.
struct AssetTableData {
    std::span<const AssetRecord> records;
    std::span<const unsigned char> blob;
};

// Defined by the source file the generator writes; each executable links exactly one.
const AssetTableData& embedded_assets();

}  // namespace merid::host
