#pragma once
// E-mail to the people of a case when someone writes in its thread.

#include <cstdint>

#include "app/services.hpp"

namespace merid::server::messages {

// Mails the message to the case's participants (assigned people and earlier writers) and to
// anyone it mentions as @name who may see the case; never to its author. Returns how many
// messages the transport accepted or filed in the outbox.
int notify_participants(app::Services& s, std::int64_t case_id, std::int64_t message_id);

}  // namespace merid::server::messages
