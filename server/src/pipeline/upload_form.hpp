#pragma once
// The upload form as it arrives: its text fields, and its one file written to the store's
// incoming folder while it is hashed, never held in memory.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "http/message.hpp"
#include "util/crypto.hpp"

namespace merid::server::pipeline {

// The largest file one upload may carry: 100 MiB.
inline constexpr std::int64_t kMaxUploadFileBytes = 104'857'600;
// The largest upload body: the file and room for the form around it.
inline constexpr std::uint64_t kMaxUploadBodyBytes = kMaxUploadFileBytes + 1024 * 1024;

// A file being received. It is removed when this goes away unless the store took it.
class IncomingFile {
public:
    // Creates a new file of a random name in `dir` (made when missing); throws when it cannot.
    explicit IncomingFile(const std::filesystem::path& dir);
    ~IncomingFile();
    IncomingFile(const IncomingFile&) = delete;
    IncomingFile& operator=(const IncomingFile&) = delete;

    void write(std::string_view piece);
    // Flushes the file to disk and closes it; returns the SHA-256 (hex) of what was written.
    std::string finish();
    // The store has taken the file: it is no longer removed here.
    void release() { released_ = true; }

    const std::filesystem::path& path() const { return path_; }
    std::int64_t size() const { return size_; }

private:
    std::filesystem::path path_;
    int fd_ = -1;
    std::int64_t size_ = 0;
    util::Sha256 hash_;
    bool released_ = false;
};

struct UploadForm {
    std::map<std::string, std::string> fields;  // case_id, source, mode, allow_overwrite
    std::unique_ptr<IncomingFile> file;         // null when the form had no file part
    std::string filename;                       // the file's base name, made safe to show
    std::string declared_type;                  // the part's Content-Type, "" when none
    std::string sha256;                         // of the file, once it has been read
};

// The most bytes the form's file may hold, and the refusal (413) of a larger one.
struct FileLimit {
    std::int64_t bytes = kMaxUploadFileBytes;
    std::string refusal = "File is too large. Maximum size is 100 MB.";
};

// Reads the request's multipart/form-data body (Request::body_source, else Request::body).
// `on_case_id` runs as soon as the `case_id` field has been read, so that a case the caller
// may not see is refused before the file's bytes are taken. Throws ApiError: 422 for a body
// that is not such a form, for a second file or a field that is too long; 413 for a file over
// `limit` (kMaxUploadFileBytes unless given); the body source's own failures as they are. A file
// part left behind by a failure is removed.
UploadForm read_upload_form(const http::Request& req, const std::filesystem::path& incoming_dir,
                            const std::function<void(const std::string&)>& on_case_id,
                            const FileLimit& limit = {});

// The last segment of a sent file name (either slash ends a folder), without control
// characters or surrounding blanks, at most 255 bytes; "document" when nothing is left.
std::string safe_file_name(std::string_view sent);

}  // namespace merid::server::pipeline
