/*
 * Saves the demo users' logins as tab-separated lines, reads them back and generates their
 * passwords. Fields are written without escaping, so they must not contain tabs or line feeds.
 */
#include "demo/credentials.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

namespace merid::server::demo {

void write_credentials(const std::filesystem::path& file, const std::vector<Credential>& creds) {
    std::string text = "# Demo users of Merid Intelligence: email<TAB>password<TAB>role\n";
    for (const auto& c : creds) text += c.email + "\t" + c.password + "\t" + c.role + "\n";
    // O_EXCL makes an existing file an error, and the mode limits access to the owner from the
    // moment of creation.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot create " + file.string());
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    if (!ok) throw std::runtime_error("cannot write " + file.string());
}

std::vector<Credential> read_credentials(const std::filesystem::path& file) {
    std::vector<Credential> out;
    // A file that cannot be opened yields an empty list, not an exception.
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line.front() == '#') continue;
        auto a = line.find('\t');
        auto b = line.find('\t', a + 1);
        // Lines with fewer than two tabs are skipped.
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
        // randombytes_uniform gives each character an equal chance, which a plain modulo would
        // not.
        p += alphabet[randombytes_uniform(static_cast<uint32_t>(alphabet.size()))];
    }
    return p;
}

}  // namespace merid::server::demo
