#pragma once
// Document bytes, stored once by SHA-256 under the data directory, and the document rows that
// point at them.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "store/database.hpp"

namespace merid::server::store {

class DocumentStore {
public:
    explicit DocumentStore(std::filesystem::path root);

    // Writes the bytes unless an identical copy is already stored; returns their SHA-256 (hex).
    std::string put(std::string_view bytes) const;
    std::filesystem::path path_of(const std::string& sha256) const;
    std::optional<std::string> read(const std::string& sha256) const;
    static std::string storage_key(const std::string& sha256);

private:
    std::filesystem::path root_;
};

struct NewDocument {
    std::int64_t case_id = 0;
    std::string filename;
    std::string original_filename;
    std::string source = "Manual_Upload";
    std::string content_type = "application/pdf";
    std::string sha256;
    std::int64_t size = 0;
    std::optional<std::int64_t> page_count;
    std::optional<std::string> document_date;
    std::optional<std::string> document_type;
    std::optional<std::int64_t> uploaded_by;
};

// Records the blob (once) and a document row; returns the document id.
std::int64_t insert_document(Connection& c, const NewDocument& d);

}  // namespace merid::server::store
