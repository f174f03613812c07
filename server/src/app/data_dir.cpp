/*
 * Keeps a data directory private to its owner and held by one process at a time. The umask covers
 * files created later, tighten_permissions covers those already there, and DataDirLock holds a
 * flock on a .lock file inside the directory, which must already exist.
 */
#include "app/data_dir.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace merid::server::app {

namespace fs = std::filesystem;

void keep_new_files_private() {
    ::umask(077);
}

void tighten_permissions(const fs::path& dir) {
    std::error_code ec;
    auto narrow = [](const fs::path& p) {
        struct stat st {};
        // lstat looks at the link itself; chmod would follow it and change a target that may lie
        // outside the directory.
        if (::lstat(p.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return;
        // Clears only the group and other bits: 0755 becomes 0700 and 0644 becomes 0600.
        if ((st.st_mode & 077) != 0) ::chmod(p.c_str(), st.st_mode & 07700);
    };
    narrow(dir);
    // With an error code the walk ends early instead of throwing.
    for (fs::recursive_directory_iterator
             it(dir, fs::directory_options::skip_permission_denied, ec),
         end;
         !ec && it != end; it.increment(ec)) {
        narrow(it->path());
    }
}

DataDirLock::DataDirLock(const fs::path& dir) {
    const auto file = dir / ".lock";
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) throw std::runtime_error("cannot open " + file.string());
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        // Read before close, which may overwrite errno.
        const bool held = errno == EWOULDBLOCK;
        ::close(fd_);
        // The destructor does not run when a constructor throws, so the descriptor is closed by
        // hand above.
        fd_ = -1;
        if (held) {
            throw std::runtime_error("another service is already using the data directory " +
                                     dir.string() +
                                     "; stop it first, or give this one another --data-dir");
        }
        throw std::runtime_error("cannot lock the data directory " + dir.string());
    }
}

// Closing the descriptor releases the lock; the .lock file stays for the next start.
DataDirLock::~DataDirLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace merid::server::app
