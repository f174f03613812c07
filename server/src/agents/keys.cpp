/*
 * Makes agent keys, renders them and their client set-up lines as JSON, and revokes leftover test
 * keys. issue_key draws a token, stores its hash and prefix through insert_key and returns the
 * plaintext, which connection_json needs, so the set-up lines have to be built while the caller
 * still holds it. The clean-up goes from keys_without_firm through the label test to
 * revoke_unused_key, and preview and run share one selection.
 */
#include "agents/keys.hpp"

#include <regex>

#include "agents/gateway_description.hpp"
#include "util/crypto.hpp"

namespace merid::server::agents {

namespace json = boost::json;

// Any kind other than kOperator, an unknown one included, gets the smaller user set.
const std::vector<std::string>& scopes_for(std::string_view kind) {
    static const std::vector<std::string> user{"mcp:read", "mcp:documents"};
    static const std::vector<std::string> op{"mcp:read", "mcp:documents", "mcp:portfolio"};
    return kind == kOperator ? op : user;
}

std::string new_token() {
    return "mrd_" + util::random_token(32);
}

std::string token_hash(std::string_view token) {
    return util::sha256_hex(token);
}

// Twelve characters are the four of mrd_ and the first eight of the random part.
std::string token_prefix(std::string_view token) {
    return std::string(token.substr(0, 12));
}

bool looks_like_test_label(std::string_view label) {
    // The anchor and the required separator, digit or end keep ordinary words out: "Test2"
    // matches, "latest" and "city" do not.
    static const std::regex pattern(
        R"(^\s*(test|tests|testing|e2e|ci|smoke|playwright|vitest|ctest|autotest)([\s_:#./-]|\d|$))",
        std::regex::ECMAScript | std::regex::icase);
    return std::regex_search(label.begin(), label.end(), pattern);
}

// Hash, prefix and scopes set by the caller are overwritten, so the kind alone decides what the
// key may do.
Issued issue_key(store::Connection& c, NewKey k) {
    Issued out;
    out.token = new_token();
    k.token_hash = token_hash(out.token);
    k.token_prefix = token_prefix(out.token);
    k.scopes = scopes_for(k.kind);
    const auto id = insert_key(c, k);
    // Reading the row back fills in the id and created_at as stored; the dereference relies on
    // insert_key having just written a row that is not deleted.
    out.key = *find_key(c, id);
    return out;
}

json::object credential_json(const KeyRow& k) {
    json::object o;
    o["id"] = k.id;
    o["kind"] = k.kind;
    o["name"] = k.name;
    o["token_prefix"] = k.token_prefix;
    o["scopes"] = json::value_from(k.scopes);
    o["created_at"] = k.created_at;
    o["last_used_at"] = k.last_used_at ? json::value(*k.last_used_at) : json::value(nullptr);
    o["is_active"] = !k.revoked_at.has_value();
    o["revoked_at"] = k.revoked_at ? json::value(*k.revoked_at) : json::value(nullptr);
    // Only a clean-up revocation is offered for restoring; restore_key matches on the same stored
    // reason.
    o["can_restore"] = k.revoked_reason && *k.revoked_reason == kRevokedByCleanup;
    return o;
}

json::object connection_json(const app::Services& s, const std::string& token,
                             const std::vector<std::string>& scopes) {
    const auto& g = gateway_description();
    const auto url = s.app_url(g.endpoint_path);
    const auto header = "Authorization: Bearer " + token;
    json::object o;
    o["gateway_url"] = url;
    o["auth_header"] = header;
    o["scopes"] = json::value_from(scopes);
    o["transport"] = g.transport;
    o["protocol_versions"] = json::value_from(g.protocol_versions);
    json::array claude{
        "In Claude, open Settings → Connectors (or run the command below for Claude Code).",
        "claude mcp add --transport http " + g.server_name + " " + url +
            " --header \"Authorization: Bearer " + token + "\"",
        "Then run /mcp (Claude Code) or reopen the connector list and check that the Merid tools "
        "appear."};
    json::array codex{"Add to ~/.codex/config.toml:", "[mcp_servers.merid]",
                      "url = \"" + url + "\"",
                      "http_headers = { \"Authorization\" = \"Bearer " + token + "\" }",
                      "Restart Codex and run /mcp to check that the Merid tools are listed."};
    json::array perplexity{
        "In Perplexity, open Settings → Connectors → Add connector → Remote MCP server.",
        "Server URL: " + url, "Transport: Streamable HTTP; add the custom header " + header,
        "Save, then check that the Merid tools are listed."};
    json::array generic{
        "Add a remote MCP server using the Streamable HTTP transport.", "URL: " + url,
        "Header: " + header,
        "Connect, then verify that the Merid tools list loads for this organization."};
    o["claude"] = std::move(claude);
    o["codex"] = std::move(codex);
    o["perplexity"] = std::move(perplexity);
    o["generic"] = std::move(generic);
    return o;
}

CleanupPreview preview_cleanup(store::Connection& c) {
    CleanupPreview p;
    for (auto& k : keys_without_firm(c)) {
        if (!looks_like_test_label(k.name)) continue;
        // Revoked is tested first, so a key that was both used and revoked counts as
        // already_revoked and not as in_use.
        if (k.revoked_at) {
            ++p.already_revoked;
        } else if (k.last_used_at) {
            ++p.in_use;
        } else {
            p.qualifying.push_back(std::move(k));
        }
    }
    return p;
}

std::int64_t run_cleanup(store::Connection& c) {
    std::int64_t n = 0;
    for (const auto& k : preview_cleanup(c).qualifying) {
        // The UPDATE behind this checks again, so a key used since the preview stays active and is
        // not counted.
        if (revoke_unused_key(c, k.id, kRevokedByCleanup)) ++n;
    }
    return n;
}

}  // namespace merid::server::agents
