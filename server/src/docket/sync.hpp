#pragma once
// A case's docket metadata sync: every record the provider holds under the case's index
// number (its own and same-index sources), page by page, into the mirror.

#include <string>

#include "app/services.hpp"
#include "pipeline/jobs_store.hpp"

namespace merid::server::docket {

void run_refresh(app::Services& services, store::Connection& c, const pipeline::ClaimedJob& job,
                 const std::string& owner);

}  // namespace merid::server::docket
