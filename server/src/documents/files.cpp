/*
 * Keeps document bytes in files named by their SHA-256, so identical content shares one file. New
 * content comes in from memory through put or as a finished upload through put_file, and both give
 * it its final name by a rename. Reads find the file through path_of and return it whole, as a
 * span or in chunks. The object holds just the root path, so the file system is the shared state.
 */
#include "documents/files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "util/crypto.hpp"

namespace merid::server::documents {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kStreamChunk = 256 * 1024;

}  // namespace

FileStore::FileStore(fs::path root) : root_(std::move(root)) {
    fs::create_directories(root_);
}

fs::path FileStore::incoming_dir() const {
    return root_ / "incoming";
}

// A missing directory counts as nothing to clear. Whatever lies under it is deleted, so no upload
// may be in progress when this runs.
int FileStore::clear_incoming() const {
    std::error_code ec;
    if (!fs::exists(incoming_dir(), ec)) return 0;
    int removed = 0;
    for (const auto& entry : fs::directory_iterator(incoming_dir(), ec)) {
        if (fs::remove_all(entry.path(), ec) > 0) ++removed;
    }
    return removed;
}

// The hash is taken on the caller's word and becomes the file's name, so it must be the hash of
// exactly these bytes.
void FileStore::put_file(const fs::path& file, const std::string& sha256) const {
    const fs::path target = path_of(sha256);
    if (fs::exists(target)) {
        fs::remove(file);
        return;
    }
    fs::create_directories(target.parent_path());
    fs::rename(file, target);
}

// A hash starting with ab12 is kept under the directory ab, which spreads the files over at most
// 256 directories.
std::string FileStore::storage_key(const std::string& sha256) {
    return sha256.substr(0, 2) + "/" + sha256;
}

fs::path FileStore::path_of(const std::string& sha256) const {
    return root_ / storage_key(sha256);
}

std::string FileStore::put(std::string_view bytes) const {
    std::string sha = util::sha256_hex(bytes);
    fs::path target = path_of(sha);
    if (fs::exists(target)) return sha;
    fs::create_directories(target.parent_path());
    // Write beside the target, then rename: a reader never sees a partial file.
    fs::path tmp = target;
    tmp += ".tmp-" + util::random_token(6);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot write document file " + tmp.string());
    size_t off = 0;
    // A write may take fewer bytes than asked, so off moves by what was taken and the loop carries
    // on from there.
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
    fs::rename(tmp, target);
    return sha;
}

std::optional<std::string> FileStore::read(const std::string& sha256) const {
    std::ifstream in(path_of(sha256), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

std::optional<std::int64_t> FileStore::size_of(const std::string& sha256) const {
    std::error_code ec;
    const auto size = fs::file_size(path_of(sha256), ec);
    if (ec) return std::nullopt;
    return static_cast<std::int64_t>(size);
}

std::string FileStore::read_span(const std::string& sha256, std::int64_t first,
                                 std::int64_t count) const {
    const auto file = path_of(sha256);
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("stored file unreadable: " + file.string());
    in.seekg(first);
    std::string out(static_cast<std::size_t>(count), '\0');
    in.read(out.data(), count);
    if (in.gcount() != count) throw std::runtime_error("stored file shorter than recorded");
    return out;
}

void FileStore::stream(const std::string& sha256,
                       const std::function<bool(std::string_view)>& write) const {
    std::ifstream in(path_of(sha256), std::ios::binary);
    std::string chunk(kStreamChunk, '\0');
    // A 600 KiB file arrives as 256, 256 and 88 KiB. The last read sets the fail state, but gcount
    // still reports the 88, so the tail is passed on before the loop ends. A missing file gives no
    // calls at all.
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto got = in.gcount();
        if (got <= 0) break;
        if (!write(std::string_view(chunk).substr(0, static_cast<std::size_t>(got)))) return;
    }
}

}  // namespace merid::server::documents
