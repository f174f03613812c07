#pragma once
// Access tokens for Google Drive from the configured credentials: a service account's key
// (a JWT assertion signed RS256 with its private key) or an OAuth client's refresh token.
// Tokens and keys never reach a log or an error text.

#include <string>

#include "app/intake_settings.hpp"
#include "util/result.hpp"

namespace merid::server::pipeline::intake {

struct DriveCredentials {
    enum class Kind { ServiceAccount, OAuthClient } kind = Kind::ServiceAccount;
    std::string account;  // who a folder must be shared with (the service account's address)
    std::string private_key_pem;
    std::string client_id, client_secret, refresh_token;
};

// Reads the credential file the settings name; Unavailable when none is set or it cannot be
// read or lacks its fields.
Result<DriveCredentials> load_drive_credentials(const app::DriveSettings& settings);

// The signed assertion a service account trades for a token, valid an hour from `now`.
// Unavailable when the key does not sign.
Result<std::string> service_account_assertion(const DriveCredentials& c, const std::string& aud,
                                              long long now);

// A fresh access token from the token endpoint; Unavailable when refused or unreachable.
Result<std::string> fetch_access_token(const app::DriveSettings& settings,
                                       const DriveCredentials& c);

}  // namespace merid::server::pipeline::intake
