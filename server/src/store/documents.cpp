/*
 * Keeps document bytes in files named by their SHA-256 and records them in two tables. Identical
 * bytes share one file and one blobs row, while each insert adds its own documents row. The file
 * store and the inserts are separate steps joined only by the hash. The two inserts open no
 * transaction here, so a caller that needs both or neither must supply one.
 */
#include "store/documents.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "util/crypto.hpp"

namespace merid::server::store {

namespace fs = std::filesystem;

DocumentStore::DocumentStore(fs::path root) : root_(std::move(root)) {
    fs::create_directories(root_);
}

// The first two hex digits become a subdirectory, so a hash starting "ab12" is stored as
// "ab/ab12...", spreading files over at most 256 directories.
std::string DocumentStore::storage_key(const std::string& sha256) {
    return sha256.substr(0, 2) + "/" + sha256;
}

fs::path DocumentStore::path_of(const std::string& sha256) const {
    return root_ / storage_key(sha256);
}

std::string DocumentStore::put(std::string_view bytes) const {
    std::string sha = util::sha256_hex(bytes);
    fs::path target = path_of(sha);
    if (fs::exists(target)) return sha;
    fs::create_directories(target.parent_path());
    // Write beside the target, then rename: a reader never sees a partial file.
    fs::path tmp = target;
    // The random suffix lets two writers of the same bytes work side by side, and O_EXCL refuses a
    // name already taken.
    tmp += ".tmp-" + util::random_token(6);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot write document file " + tmp.string());
    size_t off = 0;
    // A write may accept fewer bytes than asked, so the loop continues from the offset reached; an
    // interrupted call is simply retried.
    while (off < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            fs::remove(tmp);
            throw std::runtime_error("cannot write document file " + tmp.string());
        }
        off += static_cast<size_t>(n);
    }
    ::fsync(fd);
    ::close(fd);
    // If another writer got there first, this replaces its file with the same bytes.
    fs::rename(tmp, target);
    return sha;
}

std::optional<std::string> DocumentStore::read(const std::string& sha256) const {
    std::ifstream in(path_of(sha256), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

std::int64_t insert_document(Connection& c, const NewDocument& d) {
    c.prepare(
         "INSERT INTO blobs (sha256, size, storage_key, created_at) VALUES (?, ?, ?, ?) "
         "ON CONFLICT(sha256) DO NOTHING")
        .bind_all(d.sha256, d.size, DocumentStore::storage_key(d.sha256), now_iso())
        .run();
    c.prepare(
         "INSERT INTO documents (case_id, filename, original_filename, source, content_type, "
         "sha256, size, page_count, document_date, document_type, uploaded_by, created_at) "
         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bind_all(d.case_id, d.filename, d.original_filename, d.source, d.content_type, d.sha256,
                  d.size, d.page_count, d.document_date, d.document_type, d.uploaded_by, now_iso())
        .run();
    // Must directly follow the documents insert, as a later insert on this connection would change
    // the id.
    return c.last_insert_id();
}

}  // namespace merid::server::store
