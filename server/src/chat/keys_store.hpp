#pragma once
// All SQL over users' sealed model-provider keys.

#include <cstdint>
#include <map>
#include <string>

#include "store/database.hpp"

namespace merid::server::chat {

// Stores (replacing) the user's sealed key for the provider.
void put_sealed_key(store::Connection& c, std::int64_t user_id, const std::string& provider,
                    const std::string& sealed_key);

// True when a key was removed.
bool delete_sealed_key(store::Connection& c, std::int64_t user_id, const std::string& provider);

// The user's sealed keys by provider.
std::map<std::string, std::string> sealed_keys(store::Connection& c, std::int64_t user_id);

}  // namespace merid::server::chat
