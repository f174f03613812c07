/*
 * Stores the demo users' logins as a tab-separated text file, reads them back and makes their
 * passwords. The writer prepares a temporary file and renames it into place, so a reader meets
 * either the old file or the complete new one.
 */
#include "demo/credentials.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace merid::server::demo {

void write_credentials(const std::filesystem::path& file, const std::vector<Credential>& creds) {
    std::string text = "# Demo users of Merid Intelligence: email<TAB>password<TAB>role\n";
    for (const auto& c : creds) text += c.email + "\t" + c.password + "\t" + c.role + "\n";
    // The temporary file sits in the target's folder because rename cannot cross file systems;
    // mkostemp replaces the X's in place.
    std::string temp = (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot create " + file.string());
    bool ok = ::fchmod(fd, 0600) == 0;
    for (std::size_t off = 0; ok && off < text.size();) {
        const auto n = ::write(fd, text.data() + off, text.size() - off);
        // A write may take just part of the text, so the loop goes on from off.
        ok = n > 0;
        if (ok) off += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    // close comes first in the condition so that the descriptor is released even after a failure.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), file.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        throw std::runtime_error("cannot write " + file.string());
    }
    // The rename itself reaches the disk with the folder.
    if (int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

std::vector<Credential> read_credentials(const std::filesystem::path& file) {
    std::vector<Credential> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line.front() == '#') continue;
        auto a = line.find('\t');
        auto b = line.find('\t', a + 1);
        // With no tab, a + 1 wraps to 0 and b is npos too. Further tabs stay in the role.
        if (a == std::string::npos || b == std::string::npos) continue;
        out.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
    }
    return out;
}

std::string generate_password(size_t length) {
    // No look-alike characters (0/O, 1/l/I).
    static constexpr std::string_view alphabet =
        "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::string p;
    p.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        // randombytes_uniform avoids the bias of a plain modulo over the 57 characters.
        p += alphabet[randombytes_uniform(static_cast<uint32_t>(alphabet.size()))];
    }
    return p;
}

}  // namespace merid::server::demo
