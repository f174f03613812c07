#pragma once
// A document's processing record as the pipeline's trace shows it: where its processing
// stands, whether chat and search can use it, and the fate of an updated version.

#include <boost/json.hpp>
#include <cstdint>
#include <optional>
#include <string>

#include "pipeline/upload_store.hpp"

namespace merid::server::pipeline {

struct DocumentTrace {
    std::int64_t document_id = 0;
    std::int64_t case_id = 0;
    std::string filename;
    std::string status;  // staged | queued | processing | complete | failed | unknown
    std::string stage;   // a key of the stage track: queued | text_extraction | complete
    std::optional<std::string> error;  // when failed
    std::int64_t retry_count = 0;
    std::string supersession_status;  // not_applicable | pending | applied | refused
    std::optional<std::int64_t> replaces_document_id;
    std::optional<std::string> supersession_reason;  // why it was refused
    std::optional<std::int64_t> superseded_by;       // a newer version replaced this one
    // queryable | not_indexed | no_text | supersession_pending | supersession_refused |
    // superseded
    std::string indexing_status;
    std::int64_t chunk_count = 0;
    std::optional<std::string> document_type;
    bool text_extracted = false;
    bool needs_review = false;
    std::string intelligence_status;  // complete | pending | not_applicable
    std::string created_at;
    std::optional<std::string> started_at, completed_at;
};

DocumentTrace trace_of(const TraceRow& row);

// `error`, `superseded_by`, `document_type` and the timestamps are null when unknown;
// `queryable` repeats whether `indexing.status` is `queryable`.
void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const DocumentTrace& t);

}  // namespace merid::server::pipeline
