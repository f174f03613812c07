#pragma once
// Document uploads into a case, and the processing record of a document.

#include "app/services.hpp"
#include "http/router.hpp"

namespace merid::server::pipeline {

void register_upload_routes(http::Router& r, app::Services& s);

}  // namespace merid::server::pipeline
