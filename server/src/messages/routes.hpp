#pragma once
// Case message thread and unread-count routes.

#include "app/services.hpp"
#include "http/router.hpp"

namespace merid::server::messages {

void register_message_routes(http::Router& r, app::Services& s);

}  // namespace merid::server::messages
