#pragma once
// A case document's link, its stored bytes, its extracted text and the correction of its type.

#include "app/services.hpp"
#include "http/router.hpp"

namespace merid::server::documents {

void register_document_routes(http::Router& r, app::Services& s);

}  // namespace merid::server::documents
