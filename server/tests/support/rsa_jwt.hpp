#pragma once
// RSA keys and RS256 tokens for the tests of the Auth0 verifier: a key pair, its JWK, compact
// tokens signed with it (or shaped as the attacks on a verifier shape them).

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <boost/json.hpp>
#include <memory>
#include <stdexcept>
#include <string>

#include "util/crypto.hpp"

namespace merid::test {

class RsaTestKey {
public:
    explicit RsaTestKey(std::string kid, unsigned bits = 2048)
        : kid_(std::move(kid)), key_(EVP_RSA_gen(bits), &EVP_PKEY_free) {
        if (!key_) throw std::runtime_error("RSA key generation failed");
    }
    const std::string& kid() const { return kid_; }

    boost::json::object jwk() const {
        return {{"kty", "RSA"},
                {"use", "sig"},
                {"alg", "RS256"},
                {"kid", kid_},
                {"n", bn(OSSL_PKEY_PARAM_RSA_N)},
                {"e", bn(OSSL_PKEY_PARAM_RSA_E)}};
    }
    // The modulus bytes, as an attacker would use the public key as an HMAC secret.
    std::string public_bytes() const {
        std::string raw;
        server::util::base64url_decode(bn(OSSL_PKEY_PARAM_RSA_N), raw);
        return raw;
    }

    // A compact token with the given header and claims, signed RS256 with this key.
    std::string sign(const boost::json::object& header, const boost::json::object& claims) const {
        const auto input = server::util::base64url_encode(boost::json::serialize(header)) + "." +
                           server::util::base64url_encode(boost::json::serialize(claims));
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(),
                                                                   &EVP_MD_CTX_free);
        std::size_t len = 0;
        EVP_DigestSignInit(md.get(), nullptr, EVP_sha256(), nullptr, key_.get());
        EVP_DigestSign(md.get(), nullptr, &len,
                       reinterpret_cast<const unsigned char*>(input.data()), input.size());
        std::string sig(len, '\0');
        EVP_DigestSign(md.get(), reinterpret_cast<unsigned char*>(sig.data()), &len,
                       reinterpret_cast<const unsigned char*>(input.data()), input.size());
        sig.resize(len);
        return input + "." + server::util::base64url_encode(sig);
    }
    std::string token(const boost::json::object& claims) const {
        return sign({{"alg", "RS256"}, {"typ", "JWT"}, {"kid", kid_}}, claims);
    }

private:
    std::string bn(const char* name) const {
        BIGNUM* v = nullptr;
        EVP_PKEY_get_bn_param(key_.get(), name, &v);
        std::string raw(static_cast<std::size_t>(BN_num_bytes(v)), '\0');
        BN_bn2bin(v, reinterpret_cast<unsigned char*>(raw.data()));
        BN_free(v);
        return server::util::base64url_encode(raw);
    }

    std::string kid_;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_;
};

// An unsigned or HMAC-signed token with a header of the caller's choice.
inline std::string forged_token(const boost::json::object& header,
                                const boost::json::object& claims, const std::string& hmac_key) {
    const auto input = server::util::base64url_encode(boost::json::serialize(header)) + "." +
                       server::util::base64url_encode(boost::json::serialize(claims));
    if (hmac_key.empty()) return input + ".";
    return input + "." + server::util::base64url_encode(server::util::hmac_sha256(hmac_key, input));
}

}  // namespace merid::test
