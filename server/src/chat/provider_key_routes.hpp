#pragma once
// A user's own chat-model provider keys, as the settings page manages them.

#include "app/services.hpp"
#include "http/router.hpp"

namespace merid::server::chat {

void register_provider_key_routes(http::Router& r, app::Services& s);

}  // namespace merid::server::chat
