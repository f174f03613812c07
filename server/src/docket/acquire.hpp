#pragma once
// The acquisition of one docket row's document: a court retrieval ordered first when the
// provider needs one (waiting on a not-before time while the court works), the download, the
// PDF filed into the case as a NYSCEF document and sent through document processing. The entry
// counts as acquired only once the document can be queried.

#include <string>

#include "app/services.hpp"
#include "pipeline/jobs_store.hpp"

namespace merid::server::docket {

inline constexpr const char* kVanished = "The docket entry is no longer present in the mirror.";

void run_acquisition(app::Services& services, store::Connection& c, const pipeline::ClaimedJob& job,
                     const std::string& owner);

}  // namespace merid::server::docket
