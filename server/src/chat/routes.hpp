#pragma once
// The assistant: streamed answers, stored conversations, silos and directives.

#include "app/services.hpp"
#include "http/router.hpp"

namespace merid::server::chat {

void register_chat_routes(http::Router& r, app::Services& s);

}  // namespace merid::server::chat
