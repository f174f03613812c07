#pragma once
// Serves the built interface: a file under the root when one matches the path, else the entry
// document (client-side routes). Files are cached in memory and re-read when they change.

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>

#include "http/message.hpp"

namespace merid::server::http {

std::string content_type_for(const std::filesystem::path& file);

// The file under `root` that a decoded request path names, or nothing when the path is not a
// plain relative path (dot segments, back-slashes) or leaves the root through a link.
std::optional<std::filesystem::path> resolve_under(const std::filesystem::path& root,
                                                   std::string_view path);

class StaticFiles {
public:
    explicit StaticFiles(std::filesystem::path root);

    // GET/HEAD of a non-/api/ path: the file, or index.html (404 under /assets/, and when there
    // is no interface).
    Response serve(const Request& req) const;

private:
    struct Entry {
        std::shared_ptr<const std::string> bytes;
        std::string content_type;
        std::string etag;
        std::string policy;  // the content policy of an HTML document, else empty
        std::filesystem::file_time_type mtime;
        std::uintmax_t size = 0;
    };
    std::shared_ptr<const Entry> load(const std::filesystem::path& file) const;

    // Request path → what it resolved to, checked against the disk at most once a second.
    struct Resolved {
        std::shared_ptr<const Entry> entry;
        bool is_entry_document = false;
        std::chrono::steady_clock::time_point checked;
    };

    std::filesystem::path root_;
    mutable std::shared_mutex mutex_;
    mutable std::map<std::string, std::shared_ptr<const Entry>> cache_;
    mutable std::shared_mutex resolved_mutex_;
    mutable std::map<std::string, Resolved> resolved_;
};

}  // namespace merid::server::http
