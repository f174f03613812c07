#pragma once
// initial-credentials.txt: one line per user, "email<TAB>password<TAB>role", after a comment
// line. The file is created with mode 0600 and never overwritten.

#include <filesystem>
#include <string>
#include <vector>

namespace merid::server::demo {

struct Credential {
    std::string email;
    std::string password;
    std::string role;
};

void write_credentials(const std::filesystem::path& file, const std::vector<Credential>& creds);
std::vector<Credential> read_credentials(const std::filesystem::path& file);

// A random password of `length` characters, easy to type and copy.
std::string generate_password(size_t length = 20);

}  // namespace merid::server::demo
