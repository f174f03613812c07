/*
 * Obtains Google Drive access tokens from credentials kept in JSON files. load_drive_credentials
 * fills the fields for one kind of credential, and fetch_access_token branches on that kind: it
 * posts either a JWT signed by service_account_assertion or the stored refresh token to the token
 * endpoint, then takes the token from the JSON reply. No token is kept between calls, so each
 * fetch sends a new request. Problems with a key, the endpoint or its reply come back as
 * Unavailable errors carrying a sentence for the reader.
 */
#include "pipeline/intake/drive_token.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <boost/json.hpp>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>

#include "net/outbound.hpp"
#include "pipeline/intake/url_encode.hpp"
#include "util/crypto.hpp"
#include "util/json_read.hpp"

namespace merid::server::pipeline::intake {

namespace json = boost::json;

namespace {

// Asks for read access only. It goes into the service account's claims; the refresh-token request
// sends no scope.
constexpr const char* kScope = "https://www.googleapis.com/auth/drive.readonly";

using util::string_field;

Error unavailable(std::string detail) {
    return Error{Errc::Unavailable, std::move(detail)};
}

}  // namespace

Result<DriveCredentials> load_drive_credentials(const app::DriveSettings& s) {
    DriveCredentials c;
    // The service account takes precedence when both files are configured. If its file is
    // unreadable or incomplete, the function returns an error and does not fall back to the OAuth
    // client.
    if (s.service_account_key) {
        const auto o = util::read_json_object_file(*s.service_account_key);
        if (!o) return unavailable("The Google Drive service-account key file cannot be read.");
        c.kind = DriveCredentials::Kind::ServiceAccount;
        c.account = string_field(*o, "client_email");
        c.private_key_pem = string_field(*o, "private_key");
        if (c.account.empty() || c.private_key_pem.empty()) {
            return unavailable(
                "The Google Drive service-account key file lacks client_email or private_key.");
        }
        return c;
    }
    if (s.oauth_client) {
        const auto o = util::read_json_object_file(*s.oauth_client);
        if (!o) return unavailable("The Google Drive OAuth client file cannot be read.");
        c.kind = DriveCredentials::Kind::OAuthClient;
        c.client_id = string_field(*o, "client_id");
        c.client_secret = string_field(*o, "client_secret");
        c.refresh_token = string_field(*o, "refresh_token");
        c.account = string_field(*o, "account");
        // The account is optional here, unlike the three fields checked next, so a descriptive
        // phrase stands in and the field is never left empty.
        if (c.account.empty()) c.account = "the Google account this server is connected with";
        if (c.client_id.empty() || c.client_secret.empty() || c.refresh_token.empty()) {
            return unavailable(
                "The Google Drive OAuth client file lacks client_id, client_secret or "
                "refresh_token.");
        }
        return c;
    }
    return unavailable("Google Drive is not set up on this server.");
}

Result<std::string> service_account_assertion(const DriveCredentials& c, const std::string& aud,
                                              long long now) {
    json::object header{{"alg", "RS256"}, {"typ", "JWT"}};
    // Times are in seconds since the epoch: now = 1000 gives iat 1000 and exp 4600. `aud` must
    // name the token endpoint, which is why fetch_access_token passes the same URL it posts to.
    json::object claims{
        {"iss", c.account}, {"scope", kScope}, {"aud", aud}, {"iat", now}, {"exp", now + 3600}};
    // The signature covers exactly these bytes, so the string is built once and reused in the
    // result. Serialising again after signing could produce different text and invalidate the
    // assertion.
    const auto signing_input = util::base64url_encode(json::serialize(header)) + "." +
                               util::base64url_encode(json::serialize(claims));
    // The BIO reads the PEM text in place without copying, so the credentials must outlive it.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(
        BIO_new_mem_buf(c.private_key_pem.data(), static_cast<int>(c.private_key_pem.size())),
        &BIO_free);
    if (!bio) return unavailable("The service-account key cannot be loaded.");
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
    if (!key) return unavailable("The service-account key is not a readable private key.");
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    std::size_t len = 0;
    // With a null buffer, EVP_DigestSign only reports how much room the signature needs, for
    // example 256 bytes for a 2048-bit RSA key. The second call does the signing.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &len,
                       reinterpret_cast<const unsigned char*>(signing_input.data()),
                       signing_input.size()) != 1) {
        return unavailable("The service-account key does not sign.");
    }
    std::string sig(len, '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &len,
                       reinterpret_cast<const unsigned char*>(signing_input.data()),
                       signing_input.size()) != 1) {
        return unavailable("The service-account key does not sign.");
    }
    // The second call sets `len` to the bytes actually written, which may be fewer than the room
    // asked for; leftover zero bytes would spoil the signature.
    sig.resize(len);
    return signing_input + "." + util::base64url_encode(sig);
}

Result<std::string> fetch_access_token(const app::DriveSettings& s, const DriveCredentials& c) {
    net::OutboundRequest r;
    r.method = "POST";
    r.url = s.token_url;
    r.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    if (c.kind == DriveCredentials::Kind::ServiceAccount) {
        auto assertion = service_account_assertion(c, s.token_url, std::time(nullptr));
        if (!assertion) return assertion.error();
        r.body = "grant_type=" + url_encode("urn:ietf:params:oauth:grant-type:jwt-bearer") +
                 "&assertion=" + url_encode(*assertion);
    } else {
        // Each value is encoded because a raw "&", "=" or "+" in a secret or token would change
        // how the form body is split or decoded.
        r.body = "grant_type=refresh_token&client_id=" + url_encode(c.client_id) +
                 "&client_secret=" + url_encode(c.client_secret) +
                 "&refresh_token=" + url_encode(c.refresh_token);
    }
    std::string body;
    net::OutboundResponse res;
    try {
        // The reply is gathered in pieces, and the callback returns true only while fewer than
        // 65536 bytes are held. The size is tested after appending, so the last piece can carry
        // the body past that mark.
        res = net::send_streaming(r, [&](std::string_view piece) {
            body.append(piece);
            return body.size() < 64 * 1024;
        });
    } catch (const net::OutboundError& e) {
        return unavailable(std::string("Google sign-in could not be reached: ") + e.what());
    }
    // The error gives the status alone and leaves out the reply body.
    if (res.status < 200 || res.status >= 300) {
        return unavailable("Google refused this server’s Drive credentials (status " +
                           std::to_string(res.status) + ").");
    }
    boost::system::error_code ec;
    // Passing an error code makes malformed JSON, such as a cut-off reply, a returned error and
    // not an exception. A reply that is no object or has no access_token ends with the same
    // message.
    const auto v = json::parse(body, ec);
    if (ec || !v.is_object()) return unavailable("Google sign-in answered without a token.");
    auto token = string_field(v.as_object(), "access_token");
    if (token.empty()) return unavailable("Google sign-in answered without a token.");
    return token;
}

}  // namespace merid::server::pipeline::intake
