#pragma once
// Chat-model provider keys: a user's own keys, sealed in the store, and the server's default
// keys from its environment. The user's key for a provider wins over the server's default.

#include <array>
#include <boost/json.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/services.hpp"
#include "chat/provider.hpp"

namespace merid::server::chat {

// In the order a provider is chosen for an answer (and shown in settings).
inline constexpr std::array<std::string_view, 4> kProviderIds = {"anthropic", "openai", "gemini",
                                                                 "xai"};

bool is_provider_id(std::string_view id);

// Stores (replacing) the user's key for the provider, sealed.
void save_provider_key(store::Connection& c, const app::Services& s, std::int64_t user_id,
                       const std::string& provider, std::string_view api_key);
// True when a key was removed.
bool remove_provider_key(store::Connection& c, std::int64_t user_id, const std::string& provider);

// {provider: {configured, source: "user" | "env" | null}} for every provider.
boost::json::object provider_key_status(store::Connection& c, const app::Services& s,
                                        std::int64_t user_id);

// The provider that answers this user's questions: the first provider (in kProviderIds order)
// with the user's own key, else the first with a server default key; nothing when none is set.
// A stored key that no longer opens (the data directory's key changed) is skipped.
std::optional<ProviderEndpoint> provider_for(store::Connection& c, const app::Services& s,
                                             std::int64_t user_id);

}  // namespace merid::server::chat
