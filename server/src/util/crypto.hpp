#pragma once
// Cryptographic primitives on libsodium (the streamed SHA-256 on OpenSSL): password hashes,
// random tokens, digests, HMAC and base64url. Call crypto_init() once before any of them.

#include <memory>
#include <string>
#include <string_view>

namespace merid::server::util {

void crypto_init();

// argon2id, in libsodium's self-describing string form.
std::string hash_password(std::string_view password);
bool verify_password(std::string_view password, const std::string& stored_hash);

// `bytes` random bytes as base64url without padding.
std::string random_token(size_t bytes = 32);

std::string sha256_hex(std::string_view data);

// SHA-256 over data that arrives in pieces (a file streamed to disk).
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void update(std::string_view piece);
    // The digest (hex) of everything given; the hasher is spent afterwards.
    std::string hex_digest();

private:
    struct State;
    std::unique_ptr<State> state_;
};
// A random version-4 UUID in lower case.
std::string uuid_v4();
std::string hmac_sha256(std::string_view key, std::string_view message);  // raw 32 bytes

bool constant_time_equal(std::string_view a, std::string_view b);

std::string base64url_encode(std::string_view raw);
// Empty optional-like result: returns false when the text is not valid base64url.
bool base64url_decode(std::string_view text, std::string& out);

}  // namespace merid::server::util
