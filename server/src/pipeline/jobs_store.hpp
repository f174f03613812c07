#pragma once
// All SQL over the durable jobs that process documents.

#include <cstdint>
#include <string>

#include "store/database.hpp"

namespace merid::server::pipeline {

// True when a processing run of the document is queued or running.
bool processing_waiting(store::Connection& c, std::int64_t document_id);

// Queues a processing run of the document with the payload (JSON text).
void queue_processing(store::Connection& c, std::int64_t case_id, std::int64_t document_id,
                      const std::string& payload);

}  // namespace merid::server::pipeline
