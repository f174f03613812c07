/*
 * Wraps libsodium and OpenSSL for password hashes, random tokens and ids, SHA-256, HMAC and
 * URL-safe base64. crypto_init should run before the libsodium functions are used. SHA-256 comes
 * in two forms with the same lower-case hex result: sha256_hex for data held in memory, and the
 * Sha256 object for data that arrives in pieces. Library failures are thrown, while a wrong
 * password or malformed base64 is an ordinary false.
 */
#include "util/crypto.hpp"

#include <openssl/evp.h>
#include <sodium.h>

#include <stdexcept>
#include <vector>

namespace merid::server::util {

void crypto_init() {
    // sodium_init returns 1 when it has already run, so calling this again does no harm.
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
}

std::string hash_password(std::string_view password) {
    // The result carries its own random salt and cost settings, so hashing a password twice gives
    // different strings; compare with verify_password, not by equality.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw std::runtime_error("password hashing ran out of memory");
    }
    return out;
}

bool verify_password(std::string_view password, const std::string& stored_hash) {
    if (stored_hash.empty()) return false;
    return crypto_pwhash_str_verify(stored_hash.c_str(), password.data(), password.size()) == 0;
}

// `bytes` counts randomness, not characters: 32 bytes give a token of 43.
std::string random_token(size_t bytes) {
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    return base64url_encode(raw);
}

std::string uuid_v4() {
    unsigned char b[16];
    randombytes_buf(b, sizeof b);
    // Sets the version digit to 4 (0xAB becomes 0x4B); the next line sets the variant bits, so
    // 0xFF becomes 0xBF.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += kHex[b[i] >> 4];
        out += kHex[b[i] & 0x0F];
    }
    return out;
}

// SHA-256 runs over every uploaded and ingested byte and over large answers (a report's audit
// digest), so it uses OpenSSL's EVP digest, which picks the CPU's SHA instructions where they
// exist.
std::string sha256_hex(std::string_view data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 digest failed");
    }
    // Two characters a byte and the terminating zero that the returned string is built from.
    char hex[EVP_MAX_MD_SIZE * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, length);
    return hex;
}

struct Sha256::State {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx{EVP_MD_CTX_new(), &EVP_MD_CTX_free};
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
    if (!state_->ctx || EVP_DigestInit_ex(state_->ctx.get(), EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 digest could not be initialised");
    }
}

// Defined here, where State is a complete type, as its deletion requires.
Sha256::~Sha256() = default;

void Sha256::update(std::string_view piece) {
    if (EVP_DigestUpdate(state_->ctx.get(), piece.data(), piece.size()) != 1) {
        throw std::runtime_error("SHA-256 digest update failed");
    }
}

// Ends the digest. Only the constructor initialises the context, so use one object per digest and
// add nothing afterwards.
std::string Sha256::hex_digest() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(state_->ctx.get(), digest, &length) != 1) {
        throw std::runtime_error("SHA-256 digest could not be finished");
    }
    char hex[EVP_MAX_MD_SIZE * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, length);
    return hex;
}

// The stepwise calls accept a key of any length. The result is 32 raw bytes, not hex, and may
// contain zeros, hence the explicit length.
std::string hmac_sha256(std::string_view key, std::string_view message) {
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()),
                                key.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(message.data()),
                                  message.size());
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_final(&state, mac);
    return std::string(reinterpret_cast<char*>(mac), sizeof mac);
}

bool constant_time_equal(std::string_view a, std::string_view b) {
    // Returns early on length, so only the contents are compared in constant time, not the
    // lengths.
    if (a.size() != b.size()) return false;
    return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string base64url_encode(std::string_view raw) {
    const auto variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
    // The computed length includes the terminating zero, at which the returned string ends.
    std::vector<char> out(sodium_base64_encoded_len(raw.size(), variant));
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(raw.data()),
                      raw.size(), variant);
    return std::string(out.data());
}

bool base64url_decode(std::string_view text, std::string& out) {
    // Decoded data is never longer than its text: four characters give three bytes.
    out.assign(text.size(), '\0');
    size_t len = 0;
    const char* end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                          text.size(), nullptr, &len, &end,
                          sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
        end != text.data() + text.size()) {
        return false;
    }
    out.resize(len);
    return true;
}

}  // namespace merid::server::util
