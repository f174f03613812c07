#pragma once
// Case notes: typed in the case page or promoted from an assistant answer.

#include "app/services.hpp"
#include "http/router.hpp"

namespace merid::server::notes {

void register_note_routes(http::Router& r, app::Services& s);

}  // namespace merid::server::notes
