#pragma once
// Document bytes, stored once by SHA-256 under the data directory.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace merid::server::documents {

class FileStore {
public:
    explicit FileStore(std::filesystem::path root);

    // Writes the bytes unless an identical copy is already stored; returns their SHA-256 (hex).
    std::string put(std::string_view bytes) const;
    // Takes in a file already written under incoming_dir() whose SHA-256 is known, by renaming
    // it into place (never reading it); when an identical copy is stored, the file is removed.
    void put_file(const std::filesystem::path& file, const std::string& sha256) const;
    // Where uploads are written while they arrive: under the root, so that a finished one
    // moves into place by a rename.
    std::filesystem::path incoming_dir() const;
    // Removes what interrupted uploads left in incoming_dir(); returns how many files.
    int clear_incoming() const;
    std::filesystem::path path_of(const std::string& sha256) const;
    // The whole file, or nothing when it is missing.
    std::optional<std::string> read(const std::string& sha256) const;
    // The stored size in bytes, or nothing when the file is missing.
    std::optional<std::int64_t> size_of(const std::string& sha256) const;
    // `count` bytes from `first`; throws when the file is shorter than that or unreadable.
    std::string read_span(const std::string& sha256, std::int64_t first, std::int64_t count) const;
    // Hands the file to `write` piece by piece until it ends or `write` returns false.
    void stream(const std::string& sha256,
                const std::function<bool(std::string_view)>& write) const;
    // The file's place under the root, as the store records it.
    static std::string storage_key(const std::string& sha256);

private:
    std::filesystem::path root_;
};

}  // namespace merid::server::documents

// The service's startup names the byte store by its former name.
namespace merid::server::store {
using DocumentStore = documents::FileStore;
}  // namespace merid::server::store
