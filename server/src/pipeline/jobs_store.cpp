#include "pipeline/jobs_store.hpp"

namespace merid::server::pipeline {

bool processing_waiting(store::Connection& c, std::int64_t document_id) {
    auto st = c.prepare(
        "SELECT 1 FROM jobs WHERE document_id = ? AND kind = 'document.process' AND "
        "state IN ('queued', 'running') LIMIT 1");
    st.bind(1, document_id);
    return st.step();
}

void queue_processing(store::Connection& c, std::int64_t case_id, std::int64_t document_id,
                      const std::string& payload) {
    c.prepare(
         "INSERT INTO jobs (kind, case_id, document_id, payload, created_at) "
         "VALUES ('document.process', ?, ?, ?, ?)")
        .bind_all(case_id, document_id, payload, store::now_iso())
        .run();
}

}  // namespace merid::server::pipeline
