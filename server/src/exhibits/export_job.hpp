#pragma once
// The durable `exhibits.export` job: builds the binder or archive into a temporary file,
// renames it into place when whole, then records its links. A run interrupted at any point
// (kill -9 included) is run again from the start and leaves one whole file.

#include <string>

#include "app/services.hpp"
#include "exhibits/links.hpp"
#include "pipeline/jobs_store.hpp"
#include "store/database.hpp"

namespace merid::server::exhibits {

void run_export_job(app::Services& s, store::Connection& c, const pipeline::ClaimedJob& job,
                    const std::string& owner, int lease_seconds, const Clock& clock);

}  // namespace merid::server::exhibits
