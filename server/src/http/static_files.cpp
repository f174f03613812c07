/*
 * Answers a request in two cached steps. `serve` first looks for a result under the same request
 * path that is less than a second old; otherwise `resolve_under` maps the path to a file and
 * `load` supplies its bytes, type, ETag and policy, reusing its entry while time and size still
 * match. Each map has its own shared mutex, which is not held while a file is read, so two threads
 * may read the same file at once and the later one's entry stays. Entries are handed out as const,
 * and a response shares their bytes.
 */
#include "http/static_files.hpp"

#include <fstream>
#include <mutex>
#include <sstream>

#include "http/content_policy.hpp"
#include "util/crypto.hpp"

namespace merid::server::http {

namespace fs = std::filesystem;

std::string content_type_for(const fs::path& file) {
    static const std::map<std::string, std::string> types = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".ico", "image/x-icon"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".txt", "text/plain; charset=utf-8"},
        {".map", "application/json"},
        {".wasm", "application/wasm"},
        {".pdf", "application/pdf"},
    };
    // The match is case-sensitive and sees the last extension only: app.js.map is looked up as
    // ".map".
    auto it = types.find(file.extension().string());
    return it == types.end() ? "application/octet-stream" : it->second;
}

std::optional<fs::path> resolve_under(const fs::path& root, std::string_view path) {
    if (path.empty() || path.front() != '/') return std::nullopt;
    if (path.find('\\') != std::string_view::npos) return std::nullopt;
    fs::path rel;
    size_t start = 1;
    // Running up to and including size() lets a trailing slash end as an empty segment. Empty
    // segments are skipped, so "/a//b/" becomes a/b.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        auto seg = path.substr(start, slash - start);
        if (seg == "." || seg == "..") return std::nullopt;
        if (!seg.empty()) rel /= std::string(seg);
        start = slash + 1;
    }
    // "/" has no segments and ends here, which makes `serve` fall back to index.html.
    if (rel.empty()) return std::nullopt;
    std::error_code ec;
    fs::path full = root / rel;
    if (!fs::is_regular_file(full, ec)) return std::nullopt;
    // A link inside the build output must not lead outside it.
    auto real = fs::canonical(full, ec);
    auto real_root = fs::canonical(root, ec);
    if (ec) return std::nullopt;
    auto r = real.string();
    // The added slash stops a sibling such as /srv/dist-old from passing as a path under
    // /srv/dist.
    auto rr = real_root.string() + "/";
    if (r.compare(0, rr.size(), rr) != 0) return std::nullopt;
    return real;
}

StaticFiles::StaticFiles(fs::path root) : root_(std::move(root)) {}

std::shared_ptr<const StaticFiles::Entry> StaticFiles::load(const fs::path& file) const {
    std::error_code ec;
    auto mtime = fs::last_write_time(file, ec);
    auto size = fs::file_size(file, ec);
    if (ec) return nullptr;
    {
        std::shared_lock lock(mutex_);
        auto it = cache_.find(file.string());
        if (it != cache_.end() && it->second->mtime == mtime && it->second->size == size) {
            return it->second;
        }
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullptr;
    std::ostringstream buf;
    buf << in.rdbuf();
    auto e = std::make_shared<Entry>();
    e->bytes = std::make_shared<const std::string>(buf.str());
    e->content_type = content_type_for(file);
    e->etag.reserve(34);
    e->etag.push_back('"');
    // Half of the 64 hex digits, plus two quotes, fill the 34 characters reserved.
    e->etag.append(util::sha256_hex(*e->bytes), 0, 32);
    e->etag.push_back('"');
    if (file.extension() == ".html") e->policy = entry_document_policy(*e->bytes);
    // Time and size were taken before the read, so if the file changed in between, they no longer
    // match and the next `load` reads it again.
    e->mtime = mtime;
    e->size = size;
    std::unique_lock lock(mutex_);
    cache_[file.string()] = e;
    return e;
}

Response StaticFiles::serve(const Request& req) const {
    const auto now = std::chrono::steady_clock::now();
    std::shared_ptr<const Entry> entry;
    bool is_entry = false;
    {
        std::shared_lock lock(resolved_mutex_);
        auto it = resolved_.find(req.path);
        // A hit does not renew `checked`, so a busy path still goes back to disk after a second.
        if (it != resolved_.end() && now - it->second.checked < std::chrono::seconds(1)) {
            entry = it->second.entry;
            is_entry = it->second.is_entry_document;
        }
    }
    if (!entry) {
        auto file = resolve_under(root_, req.path);
        // A hashed asset that is not there is a stale client's reference: the entry document
        // in its place would run as script.
        if (!file && req.path.rfind("/assets/", 0) == 0) return error_response(404, "Not found.");
        is_entry = !file;
        if (!file) file = root_ / "index.html";
        entry = load(*file);
        if (!entry) return error_response(404, "The interface has not been built.");
        std::unique_lock lock(resolved_mutex_);
        // Unknown paths are stored too, each pointing at the entry document, so clients decide how
        // many keys there are. Clearing the map bounds it; the file entries survive in `cache_`.
        if (resolved_.size() >= 4096) resolved_.clear();
        resolved_[req.path] = Resolved{entry, is_entry, now};
    }

    if (req.header("if-none-match") == entry->etag) {
        Response r = empty_response(304);
        r.set_header("ETag", entry->etag);
        return r;
    }
    Response r;
    r.status = 200;
    r.shared_body = entry->bytes;
    r.set_header("Content-Type", entry->content_type);
    r.set_header("ETag", entry->etag);
    r.set_header("X-Content-Type-Options", "nosniff");
    r.set_header("Referrer-Policy", "no-referrer");
    if (!entry->policy.empty()) r.set_header("Content-Security-Policy", entry->policy);
    // Files under /assets/ may be kept for a year (31536000 s) without asking. The rest must be
    // revalidated, which the ETag check above answers with a 304 while the content is unchanged.
    const bool hashed_asset = !is_entry && req.path.rfind("/assets/", 0) == 0;
    r.set_header("Cache-Control",
                 hashed_asset ? "public, max-age=31536000, immutable" : "no-cache");
    return r;
}

}  // namespace merid::server::http
