#pragma once
// The durable work of the docket: a case's metadata sync (`docket.refresh`), the acquisition
// of one filed document (`docket.acquire`) and the daily sync of every case
// (`docket.schedule`).

#include <string>

#include "app/services.hpp"
#include "pipeline/jobs_store.hpp"

namespace merid::server::docket {

// True for the kinds run_docket_job handles.
bool is_docket_job(const std::string& kind);

// Runs a claimed docket job to its end, or to a wait (a court order, the provider's
// Retry-After, a document still being processed), which holds no worker.
void run_docket_job(app::Services& services, store::Connection& c, const pipeline::ClaimedJob& job,
                    const std::string& owner);

// Queues the daily sync of every case when the settings ask for one and none is waiting.
void ensure_daily_refresh(app::Services& services);

}  // namespace merid::server::docket
