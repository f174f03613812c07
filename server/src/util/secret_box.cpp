/*
 * Encrypts short secrets to text and back with libsodium's secretbox. Sealing builds one buffer of
 * nonce, authentication tag and ciphertext and encodes it; opening takes the same layout apart.
 * Both derive the key afresh from the caller's text, so the same text must be supplied each time.
 */
#include "util/secret_box.hpp"

#include <sodium.h>

#include <array>

#include "util/crypto.hpp"

namespace merid::server::util {

namespace {

std::array<unsigned char, crypto_secretbox_KEYBYTES> box_key(std::string_view material) {
    // The digest is written straight into the key, which works only while both have the same
    // length.
    static_assert(crypto_secretbox_KEYBYTES == crypto_hash_sha256_BYTES);
    std::array<unsigned char, crypto_secretbox_KEYBYTES> key{};
    crypto_hash_sha256(key.data(), reinterpret_cast<const unsigned char*>(material.data()),
                       material.size());
    return key;
}

}  // namespace

std::string seal_secret(std::string_view key_material, std::string_view plaintext) {
    const auto key = box_key(key_material);
    // With a 24-byte nonce and a 16-byte tag, a 5-byte secret takes 45 bytes here and 60
    // characters once encoded.
    std::string raw(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plaintext.size(),
                    '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(raw.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plaintext.data()),
                          plaintext.size(), nonce, key.data());
    return base64url_encode(raw);
}

std::optional<std::string> open_secret(std::string_view key_material, std::string_view sealed) {
    std::string raw;
    if (!base64url_decode(sealed, raw)) return std::nullopt;
    // Guards the unsigned subtractions below, which would wrap on shorter input. Exactly 40 bytes
    // is allowed and stands for an empty secret.
    if (raw.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return std::nullopt;
    const auto key = box_key(key_material);
    const auto* nonce = reinterpret_cast<const unsigned char*>(raw.data());
    const auto* cipher = nonce + crypto_secretbox_NONCEBYTES;
    const auto cipher_len = raw.size() - crypto_secretbox_NONCEBYTES;
    std::string plain(cipher_len - crypto_secretbox_MACBYTES, '\0');
    // The tag is checked before anything is decrypted, so a wrong key yields no partial text.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), cipher,
                                   cipher_len, nonce, key.data()) != 0) {
        return std::nullopt;
    }
    return plain;
}

}  // namespace merid::server::util
