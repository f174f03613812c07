#pragma once
// Secrets kept in the store (model-provider keys) are sealed with a key of the data directory:
// XSalsa20-Poly1305 with a random nonce per value, stored as base64url(nonce ‖ ciphertext).

#include <optional>
#include <string>
#include <string_view>

namespace merid::server::util {

// `key_material` is any secret text; the box key is its SHA-256.
std::string seal_secret(std::string_view key_material, std::string_view plaintext);

// Nothing when the value was sealed with another key or was altered.
std::optional<std::string> open_secret(std::string_view key_material, std::string_view sealed);

}  // namespace merid::server::util
