#pragma once
// initial-credentials.txt: one line per user, "email<TAB>password<TAB>role", after a comment
// line, mode 0600.

#include <filesystem>
#include <string>
#include <vector>

namespace merid::server::demo {

struct Credential {
    std::string email;
    std::string password;
    std::string role;
};

// Writes the file whole or not at all: a temporary file beside it, flushed to disk, then renamed
// over `file` (a file left by a seed that never committed is replaced). Throws when it cannot.
void write_credentials(const std::filesystem::path& file, const std::vector<Credential>& creds);
std::vector<Credential> read_credentials(const std::filesystem::path& file);

// A random password of `length` characters, easy to type and copy.
std::string generate_password(size_t length = 20);

}  // namespace merid::server::demo
