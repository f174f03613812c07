#pragma once
// Agent keys: issuing one (the plaintext exists only in the issue answer), the scopes each kind
// carries, the connection lines for agent clients, and which keys the unused-test clean-up takes.

#include <boost/json.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agents/keys_store.hpp"
#include "app/services.hpp"

namespace merid::server::agents {

inline constexpr const char* kPersonal = "personal";
inline constexpr const char* kUserBound = "user";
inline constexpr const char* kOperator = "operator";
inline constexpr const char* kDefaultPersonalLabel = "My local agent";
inline constexpr const char* kRevokedByCleanup = "unused_test";

// The scopes the service gives a kind of key; the caller cannot choose others.
const std::vector<std::string>& scopes_for(std::string_view kind);

// `mrd_` followed by 32 random bytes as base64url.
std::string new_token();
// What the store keeps of a token: its SHA-256 (hex).
std::string token_hash(std::string_view token);
// The first 12 characters of a token, shown for recognition.
std::string token_prefix(std::string_view token);

// True for a label like the ones automated test runs give their keys ("e2e key 3",
// "test-ci", "Playwright run 12"): the label begins with one of those words, followed by a
// separator, a digit or nothing.
bool looks_like_test_label(std::string_view label);

struct Issued {
    std::string token;
    KeyRow key;
};
Issued issue_key(store::Connection& c, NewKey k);

// The credential record as listed.
boost::json::object credential_json(const KeyRow& k);
// The `connection` of an issue answer: gateway address, header line, scopes and, per client,
// the lines that add a remote Streamable HTTP server with that header.
boost::json::object connection_json(const app::Services& s, const std::string& token,
                                    const std::vector<std::string>& scopes);

// The unused-test clean-up: keys never used, tied to no firm and labelled like test keys.
struct CleanupPreview {
    std::vector<KeyRow> qualifying;
    std::int64_t already_revoked = 0;
    std::int64_t in_use = 0;
};
CleanupPreview preview_cleanup(store::Connection& c);
std::int64_t run_cleanup(store::Connection& c);

}  // namespace merid::server::agents
