/*
 * Chooses the provider and key that answer a user's questions, and reports which providers have a
 * key. A user's keys are sealed with the server's secrets key before they are stored and are
 * opened only when a provider is chosen; default keys are read from the configuration. The status
 * and the choice both put a user's key before a default one, but the status looks only at whether
 * a sealed key exists and does not open it.
 */
#include "chat/provider_keys.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "chat/keys_store.hpp"
#include "util/secret_box.hpp"

namespace merid::server::chat {

namespace json = boost::json;

bool is_provider_id(std::string_view id) {
    return std::find(kProviderIds.begin(), kProviderIds.end(), id) != kProviderIds.end();
}

void save_provider_key(store::Connection& c, const app::Services& s, std::int64_t user_id,
                       const std::string& provider, std::string_view api_key) {
    put_sealed_key(c, user_id, provider, util::seal_secret(s.secrets_key, api_key));
}

bool remove_provider_key(store::Connection& c, std::int64_t user_id, const std::string& provider) {
    return delete_sealed_key(c, user_id, provider);
}

namespace {

std::optional<std::string> env_key(const app::Services& s, std::string_view provider) {
    auto it = s.config.providers.find(std::string(provider));
    // An empty key counts as not set, so a blank setting does not make a provider eligible.
    if (it == s.config.providers.end() || !it->second.env_key || it->second.env_key->empty()) {
        return std::nullopt;
    }
    return it->second.env_key;
}

}  // namespace

json::object provider_key_status(store::Connection& c, const app::Services& s,
                                 std::int64_t user_id) {
    json::object out;
    // Every known provider gets an entry first, so the reply has the same shape whatever is
    // configured and the loops below find an object to fill in.
    for (auto id : kProviderIds) {
        json::object o;
        o["configured"] = false;
        o["source"] = nullptr;
        out[id] = std::move(o);
    }
    for (const auto& [provider, sealed] : sealed_keys(c, user_id)) {
        auto& o = out[provider].as_object();
        o["configured"] = true;
        o["source"] = "user";
    }
    for (auto id : kProviderIds) {
        auto& o = out[id].as_object();
        // Looks only at entries still unset, so a default key does not replace "user" as the
        // source.
        if (!o["configured"].as_bool() && env_key(s, id)) {
            o["configured"] = true;
            o["source"] = "env";
        }
    }
    return out;
}

std::optional<ProviderEndpoint> provider_for(store::Connection& c, const app::Services& s,
                                             std::int64_t user_id) {
    auto endpoint = [&](std::string_view id, std::string key) -> std::optional<ProviderEndpoint> {
        auto it = s.config.providers.find(std::string(id));
        if (it == s.config.providers.end()) return std::nullopt;
        return ProviderEndpoint{std::string(id), it->second.base_url, it->second.model,
                                std::move(key)};
    };
    const auto own = sealed_keys(c, user_id);
    for (auto id : kProviderIds) {
        auto it = own.find(std::string(id));
        if (it == own.end()) continue;
        // All of the user's keys are tried before any default: with an own gemini key and a
        // default anthropic key, gemini answers, although anthropic comes first in the order.
        if (auto key = util::open_secret(s.secrets_key, it->second)) return endpoint(id, *key);
        // Names the provider and the user but not the key, sealed or open. The loop then goes on
        // to the user's next key.
        spdlog::warn("a stored {} key of user {} cannot be opened with this data directory's key",
                     id, user_id);
    }
    for (auto id : kProviderIds) {
        if (auto key = env_key(s, id)) return endpoint(id, *key);
    }
    return std::nullopt;
}

}  // namespace merid::server::chat
