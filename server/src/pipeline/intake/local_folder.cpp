/*
 * Serves files from folders below one root directory on the server's disk. A folder reference is
 * checked as text, resolved to its real path and then tested for lying under the real root.
 * Listing and fetching both begin with that resolution, so a fetch does not rely on what an
 * earlier listing found. A listed file's id is its path relative to the chosen folder, and fetch
 * joins the two again and repeats the containment test.
 */
#include "pipeline/intake/local_folder.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "pipeline/intake/types.hpp"

namespace merid::server::pipeline::intake {

namespace fs = std::filesystem;

namespace {

// Compares whole path components, so /srv/intake2 is not within /srv/intake although the text
// begins the same. Both paths should be canonical, because links and dots are not resolved here.
bool within(const fs::path& inner, const fs::path& outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty()) continue;  // a trailing separator
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}

bool is_junk_name(const std::string& name) {
    // The rfind with position 0 is a starts-with test; "._" begins the side files macOS writes on
    // foreign volumes.
    return name.empty() || name == ".DS_Store" || name == "Thumbs.db" || name.rfind("._", 0) == 0;
}

Error not_found(const std::string& ref) {
    return Error{Errc::Invalid, "No folder “" + ref +
                                    "” under the server’s intake folder. Name a folder by its "
                                    "path inside it."};
}

}  // namespace

LocalFolderSource::LocalFolderSource(fs::path root) : root_(std::move(root)) {}

Result<fs::path> LocalFolderSource::resolve(const std::string& folder_ref) const {
    if (folder_ref.empty()) return Error{Errc::Invalid, "`folder_ref` names no folder."};
    const fs::path ref(folder_ref);
    if (ref.is_absolute() || folder_ref.find('\\') != std::string::npos) {
        return Error{Errc::Invalid,
                     "`folder_ref` must be a path inside the server’s intake folder, not an "
                     "absolute path."};
    }
    // Refuses ".." wherever it stands, even in "a/../b", which would stay inside.
    for (const auto& part : ref) {
        if (part == "..") {
            return Error{Errc::Invalid, "`folder_ref` may not step out of the intake folder."};
        }
    }
    std::error_code ec;
    const auto root = fs::canonical(root_, ec);
    if (ec) return not_found(folder_ref);
    // canonical follows links and fails when the path does not exist, so `real` is the true
    // location. The text checks above cannot see a link that leads elsewhere, which is why the
    // containment test must use this path.
    const auto real = fs::canonical(root / ref, ec);
    if (ec || !fs::is_directory(real, ec)) return not_found(folder_ref);
    if (!within(real, root)) {
        return Error{Errc::Invalid, "`folder_ref` leads out of the server’s intake folder."};
    }
    return real;
}

std::vector<std::string> LocalFolderSource::top_folders() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
        // is_directory follows links, so linked folders need the separate is_symlink test to be
        // left out.
        if (it->is_directory(ec) && !it->is_symlink(ec) && !is_junk_name(it->path().filename()))
            out.push_back(it->path().filename().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

Result<std::vector<SourceFile>> LocalFolderSource::list(const std::string& folder_ref) {
    auto folder = resolve(folder_ref);
    if (!folder) return folder.error();
    std::vector<SourceFile> out;
    std::error_code ec;
    // Links are not followed: a file reached through one is read only when it lies inside the
    // root, and linked folders are left out (they could loop or lead elsewhere).
    for (fs::recursive_directory_iterator
             it(*folder, fs::directory_options::skip_permission_denied, ec),
         end;
         !ec && it != end; it.increment(ec)) {
        const auto& p = it->path();
        const auto name = p.filename().string();
        if (is_junk_name(name)) continue;
        // Trouble with one entry goes into its own code, because the loop stops as soon as `ec` is
        // set.
        std::error_code e2;
        // Tested before is_regular_file, which would follow the link and accept a target outside
        // the root.
        if (it->is_symlink(e2)) {
            const auto target = fs::canonical(p, e2);
            if (e2 || !fs::is_regular_file(target, e2) || !within(target, fs::canonical(root_)))
                continue;
        } else if (!it->is_regular_file(e2)) {
            continue;
        }
        SourceFile f;
        // For folder /in/c1 and file /in/c1/a/b.pdf the id is "a/b.pdf" and the folder path "a". A
        // file directly in the folder gives ".", cleared below because build_manifest counts a
        // non-empty path as a subfolder.
        f.id = p.lexically_relative(*folder).generic_string();
        f.name = name;
        f.folder_path = p.parent_path().lexically_relative(*folder).generic_string();
        if (f.folder_path == ".") f.folder_path.clear();
        f.mime_type = mime_type_of_name(name);
        const auto size = fs::file_size(p, e2);
        if (!e2) f.size = static_cast<std::int64_t>(size);
        out.push_back(std::move(f));
    }
    if (ec) return Error{Errc::Unavailable, "The intake folder could not be read: " + ec.message()};
    // Directory order is unspecified, so sorting by id gives a repeatable listing.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return out;
}

Result<bool> LocalFolderSource::fetch(const std::string& folder_ref, const SourceFile& file,
                                      IncomingFile& out, std::int64_t limit) {
    auto folder = resolve(folder_ref);
    if (!folder) return folder.error();
    const fs::path rel(file.id);
    for (const auto& part : rel) {
        if (part == "..") return Error{Errc::Invalid, "The file is not in the intake folder."};
    }
    std::error_code ec;
    const auto real = fs::canonical(*folder / rel, ec);
    if (ec || !within(real, fs::canonical(root_, ec))) {
        return Error{Errc::Invalid, "“" + file.name + "” is no longer in the intake folder."};
    }
    // `real` had its links resolved, so O_NOFOLLOW makes the open fail if the last component has
    // become a link since.
    const int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return Error{Errc::Unavailable, "“" + file.name + "” could not be opened."};
    std::array<char, 64 * 1024> buf{};
    std::int64_t total = 0;
    bool within_limit = true;
    while (true) {
        const auto n = ::read(fd, buf.data(), buf.size());
        if (n < 0) {
            ::close(fd);
            return Error{Errc::Unavailable, "“" + file.name + "” could not be read."};
        }
        if (n == 0) break;
        total += n;
        // Checked before the write, so no more than `limit` bytes reach `out`; the false result
        // marks the file as cut off.
        if (total > limit) {
            within_limit = false;
            break;
        }
        out.write(std::string_view(buf.data(), static_cast<std::size_t>(n)));
    }
    ::close(fd);
    return within_limit;
}

}  // namespace merid::server::pipeline::intake
