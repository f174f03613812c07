#pragma once
// Case notes: typed in the case page or promoted from an assistant answer.

#include "app/services.hpp"
#include "http/router.hpp"

namespace merid::server::notes {

void register_note_routes(http::Router& r, app::Services& s);

// True for a lower-case version-4 UUID (8-4-4-4-12 hex, "4" version, 8/9/a/b variant).
bool is_uuid_v4(std::string_view s);

}  // namespace merid::server::notes
